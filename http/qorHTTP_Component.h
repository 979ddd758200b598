/*
 * Base classes for the suite's components. The root returns a fixed version string and by default
 * reports that it is never designing, destroying or loading; the HTTP bases add nothing.
 */
#pragma once
// Roots of the suite's components.

#include <string>

namespace qor {

class TqorComponent_Base {
public:
  virtual ~TqorComponent_Base() = default;
  std::string Version() const { return "2023.3.0"; }
  virtual bool IsDesigning() const { return false; }
  virtual bool IsDestroying() const { return false; }
  virtual bool IsLoading() const { return false; }
};

class TqorHTTPComponent_Base : public TqorComponent_Base {};

class TqorHTTPComponentClient_Base : public TqorHTTPComponent_Base {};

}  // namespace qor
