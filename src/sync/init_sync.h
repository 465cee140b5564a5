#pragma once

namespace zorv {

// Registers the sync engine and the held remote deletions (SyncEngine, HeldDeletions), once.
// Needs the stores, the queue, the encrypted settings box and AuthCurrentCubit registered. The
// command line uses the engine this way, without the timer.
void initSyncEngine();

// Starts sync once at application start: the engine, an account pass on every new account
// state (and one now when an account is ready), and the 2-second SyncTimer, registered and
// running for the life of the process.
void initSync();

}  // namespace zorv
