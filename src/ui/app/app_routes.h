#pragma once

namespace zorv {

class Router;

// The application's route table: one builder per route that has a screen.
void registerAppRoutes(Router& router);

}  // namespace zorv
