// A store a test expects to open: a failure to open fails the test with its reason.
#pragma once

#include <memory>
#include <stdexcept>

#include "common/result.h"

namespace olvane::site {

template <typename T>
std::unique_ptr<T> opened(Result<std::unique_ptr<T>> result) {
  if (!result) throw std::runtime_error(result.error());
  return std::move(result.value());
}

}  // namespace olvane::site
