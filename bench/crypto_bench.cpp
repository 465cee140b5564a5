// The transfer cipher: a 2 KB document through an ordinary instance, key derivation, and a
// download of 1,000 documents from one device (one derivation thanks to the key cache).
#include <benchmark/benchmark.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

#include "crypto/zorv_crypt.h"
#include "drop_fixture.h"
#include "runtime/main_loop.h"
#include "runtime/scheduler.h"
#include "runtime/spawn.h"
#include "runtime/task.h"

namespace {

using zorv::blockOn;
using zorv::ZorvCrypt;

// Separates the cost of deriving keys from the cost of the messages themselves by choosing what
// stays outside the timed part. Senders and their messages are prepared once before the loop,
// while a benchmark that needs a reader without the sender's key builds a new one in each
// iteration with the timer paused. blockOn carries one task to its result; the last benchmark
// instead spawns overlapping tasks and drives the scheduler until all have reported. Both sides
// use the same passphrase, from which a reader derives the key for a message's salt.
constexpr const char* kPassphrase = "bench passphrase, not a real account key";

std::string document() {
  // The generator is created anew with a fixed seed, so each call returns the same text and the
  // benchmarks work on equal input.
  std::mt19937 random(7);
  return zorv::bench::dropJson(1, random).dump();
}

void BM_CreateOrdinary(benchmark::State& state) {
  for (auto _ : state)
    benchmark::DoNotOptimize(blockOn(ZorvCrypt::create(kPassphrase)));
}
BENCHMARK(BM_CreateOrdinary)->Unit(benchmark::kMillisecond);

void BM_CreateForTransfer(benchmark::State& state) {
  for (auto _ : state)
    benchmark::DoNotOptimize(blockOn(ZorvCrypt::createForTransfer(kPassphrase)));
}
BENCHMARK(BM_CreateForTransfer)->Unit(benchmark::kMillisecond);

void BM_Encrypt2KB(benchmark::State& state) {
  const ZorvCrypt crypt = blockOn(ZorvCrypt::create(kPassphrase));
  const std::string text = document();
  for (auto _ : state)
    benchmark::DoNotOptimize(blockOn(crypt.encryptAesString(text)));
  // Throughput counts the plain text, not the longer encrypted message: 1,000 iterations over
  // 2,000 bytes count as 2,000,000.
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
  state.counters["bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_Encrypt2KB)->Unit(benchmark::kMicrosecond);

// The reader has seen the sender's salt before: no derivation.
void BM_Decrypt2KBKnownSender(benchmark::State& state) {
  const ZorvCrypt crypt = blockOn(ZorvCrypt::create(kPassphrase));
  const std::string message = blockOn(crypt.encryptAesString(document())).value();
  for (auto _ : state)
    benchmark::DoNotOptimize(blockOn(crypt.decryptAesString(message)));
}
BENCHMARK(BM_Decrypt2KBKnownSender)->Unit(benchmark::kMicrosecond);

// A fresh reader: one derivation for the message's salt.
void BM_Decrypt2KBNewSender(benchmark::State& state) {
  const ZorvCrypt sender = blockOn(ZorvCrypt::create(kPassphrase));
  const std::string message = blockOn(sender.encryptAesString(document())).value();
  for (auto _ : state) {
    state.PauseTiming();
    // A reader that has decrypted the message already holds its key, so reusing one would time the
    // derivation in the first iteration only.
    const ZorvCrypt reader = blockOn(ZorvCrypt::create(kPassphrase));
    state.ResumeTiming();
    benchmark::DoNotOptimize(blockOn(reader.decryptAesString(message)));
  }
}
BENCHMARK(BM_Decrypt2KBNewSender)->Unit(benchmark::kMillisecond);

// 1,000 documents of another device, read by a fresh reader.
void BM_Decrypt1000OfOneSender(benchmark::State& state) {
  const ZorvCrypt sender = blockOn(ZorvCrypt::create(kPassphrase));
  std::vector<std::string> messages;
  std::mt19937 random(11);
  for (int i = 0; i < 1000; ++i)
    messages.push_back(
        blockOn(sender.encryptAesString(zorv::bench::dropJson(i, random).dump())).value());
  for (auto _ : state) {
    state.PauseTiming();
    const ZorvCrypt reader = blockOn(ZorvCrypt::create(kPassphrase));
    state.ResumeTiming();
    for (const std::string& message : messages)
      benchmark::DoNotOptimize(blockOn(reader.decryptAesString(message)));
  }
}
BENCHMARK(BM_Decrypt1000OfOneSender)->Unit(benchmark::kMillisecond);

// The cipher and the message are taken by value so that they live in the coroutine's frame across
// suspension; `done` is only a pointer, so the counter must outlive the task.
zorv::Task<void> decryptOne(ZorvCrypt crypt, std::string message, int* done) {
  zorv::Task<std::optional<std::string>> decryption = crypt.decryptAesString(std::move(message));
  benchmark::DoNotOptimize(co_await decryption);
  // Counted after the await, whether or not the result holds a text.
  ++*done;
}

// 100 downloads started side by side by a fresh reader: they share one derivation.
void BM_Decrypt100SideBySide(benchmark::State& state) {
  const ZorvCrypt sender = blockOn(ZorvCrypt::create(kPassphrase));
  const std::string message = blockOn(sender.encryptAesString(document())).value();
  for (auto _ : state) {
    state.PauseTiming();
    const ZorvCrypt reader = blockOn(ZorvCrypt::create(kPassphrase));
    state.ResumeTiming();
    int done = 0;
    for (int i = 0; i < 100; ++i)
      zorv::spawn(decryptOne(reader, message, &done));
    // Keeps `done` in scope until the hundredth task has written to it.
    zorv::currentScheduler().runUntil([&done] { return done == 100; });
  }
}
BENCHMARK(BM_Decrypt100SideBySide)->Unit(benchmark::kMillisecond);

}  // namespace
