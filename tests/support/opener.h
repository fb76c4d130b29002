#pragma once
// What the main windows of a test open from their buttons and menus: the program's windows in
// a test of the whole program (testmain.h), a recorder in a test of the window floors alone
// (windowsmain.h). Each test's main header defines it.

namespace zarvo {
class WindowOpener;
namespace test {
inline WindowOpener &opener();
} // namespace test
} // namespace zarvo
