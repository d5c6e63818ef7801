/*
 * Carries a fixed set of on/off switches, filled once from JSON or from a `Fields` value and then
 * only read through getters. There are no setters, so a changed configuration means a new object.
 */
#pragma once

#include "app/lib/domains/shared/contracts/json_serializable.hpp"

namespace quorvel {

// Feature switches of the remote configuration.
class FeatureFlipping {
 public:
  // A default-built value has every switch on except Apple and Google sign-in.
  struct Fields {
    bool isAuthEnabled = true;
    bool isAppleAuthEnabled = false;
    bool isGoogleAuthEnabled = false;
    bool createSheetFromScratch = true;
    bool createSheetByScan = true;
    bool createSheetByIa = true;
    bool createSheetByDoc = true;
    bool isProfileImproveAppSheetEnabled = true;
  };

  explicit FeatureFlipping(Fields fields) : _fields(fields) {}

  static FeatureFlipping fromJson(const Json& json);

  // Account creation and sign-in entries are offered.
  [[nodiscard]] bool isAuthEnabled() const { return _fields.isAuthEnabled; }
  // Returns its own flag alone, even when `isAuthEnabled` is false; a caller that needs both must
  // test both.
  [[nodiscard]] bool isAppleAuthEnabled() const { return _fields.isAppleAuthEnabled; }
  [[nodiscard]] bool isGoogleAuthEnabled() const { return _fields.isGoogleAuthEnabled; }
  [[nodiscard]] bool createSheetFromScratch() const { return _fields.createSheetFromScratch; }
  [[nodiscard]] bool createSheetByScan() const { return _fields.createSheetByScan; }
  [[nodiscard]] bool createSheetByIa() const { return _fields.createSheetByIa; }
  [[nodiscard]] bool createSheetByDoc() const { return _fields.createSheetByDoc; }
  [[nodiscard]] bool isProfileImproveAppSheetEnabled() const { return _fields.isProfileImproveAppSheetEnabled; }

 private:
  Fields _fields;
};

}  // namespace quorvel
