#pragma once

// What the application's composition root makes and registers for the shared() accessors of helpers that
// code reaches without having them passed in: the user defaults (here in a file of the test program's own),
// the localizer, the appearance, the installed applications and their icons, the toast. Made once per test
// or benchmark program.
namespace TestServices {
// Makes them on the first call, after the application object and the main scheduler; registers them on every
// call, so a test that registered others (the real composition root) puts them back.
void install();
} // namespace TestServices
