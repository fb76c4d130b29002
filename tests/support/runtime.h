#pragma once
// The window runtime of the running test binary, made by its main: the windows a test makes are
// made on it, and a test installs its recording Ui or engine factory there. Each test's main
// header defines it.

namespace zarvo {
namespace forms {
class Runtime;
} // namespace forms
namespace test {
inline forms::Runtime &runtime();
} // namespace test
} // namespace zarvo
