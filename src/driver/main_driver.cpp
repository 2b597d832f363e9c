#include "driver/main_driver.h"

namespace vexmoor {

int run_vexmoor(const std::vector<std::string>&, std::ostream&, std::ostream&, std::istream&) {
  return 0;
}

}  // namespace vexmoor
