#pragma once
// Developer-only consistency check of the lesson library; its findings only go to the
// console and it never stops the program.
#include <ostream>

#include "core/lesson_library.hpp"

namespace ks {

// Prints the heading and either the "Passed" line or the issues and warnings found.
void run_lesson_library_smoke_test(const LessonLibrary& library, std::ostream& out);

}  // namespace ks
