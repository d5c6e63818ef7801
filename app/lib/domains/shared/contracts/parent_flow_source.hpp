#pragma once

namespace quorvel {

// What the onboarding in progress says of the account being made: whether
// its pending answers chose the parent role. The onboarding manager provides
// it to the view tree under this type; where none is provided, the flow
// counts as a student's.
class ParentFlowSource {
 public:
  virtual ~ParentFlowSource() = default;
  [[nodiscard]] virtual bool isParentFlow() const = 0;
};

}  // namespace quorvel
