/*
 * Declares a thin wrapper that holds nothing but a reference to a router, so instances are cheap
 * to create where needed.
 */
#pragma once

#include <string>

#include "documents/doc_enums.h"

namespace zorv {

// A forward declaration is enough, since only a reference is stored here.
class Router;

// The navigation operations every screen uses; they act on the frame's router.
class Navigate {
 public:
  Navigate();
  explicit Navigate(Router& router) : router_(router) {}

  void back();
  void clear();
  void toRoot();
  void toDropEdit(const std::string& id);
  void toDropNew(DropType type);
  void toDropHelper();
  void toFlowList();
  void toFlowEdit(const std::string& id);
  void toFlowNew();
  void toFlowSort(const std::string& id, bool customBack = false);
  void toAuth();
  void toAuthEdit(const std::string& id);
  void toExports();
  void toImports();
  void toDownloads();
  void toSettings();
  void toGroupedAreas();
  void toInfo();
  void toAppInfo();

 private:
  // Not owned; the router must outlive this object.
  Router& router_;
};

}  // namespace zorv
