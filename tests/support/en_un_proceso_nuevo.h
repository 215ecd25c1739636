#pragma once

// Runs part of a test in a new run of the test program, for checks that need the process as
// it starts: state that lives for the whole process (a part library, once loaded, stays
// loaded) may have been changed by an earlier test of the same run. gtest's "threadsafe"
// death test style starts the program again with only the current test selected; the new
// run goes through the test up to this call, runs `cuerpo` and exits with 0 when the test
// has no failure; otherwise its failures are shown here and the test fails.

#include <QDir>
#include <QtGlobal>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>

namespace tolvan::test {

namespace detail {
// Ends the new run: its failures go to its error output, which is shown when it fails.
[[noreturn]] inline void terminarLaNuevaCorrida() {
    const ::testing::TestResult* resultado = ::testing::UnitTest::GetInstance()->current_test_info()->result();
    for (int i = 0; i < resultado->total_part_count(); ++i) {
        const ::testing::TestPartResult& parte = resultado->GetTestPartResult(i);
        if (parte.failed()) {
            std::fprintf(stderr, "%s:%d: %s\n", parte.file_name() ? parte.file_name() : "?", parte.line_number(),
                         parte.message());
        }
    }
    std::fflush(stdout);
    std::fflush(stderr);
    // The new run's own home folder (made by the shared main), which the exit below would leave.
    QDir(qEnvironmentVariable("HOME")).removeRecursively();
    // No teardown of the new run's statics while its application object still lives.
    std::_Exit(::testing::Test::HasFailure() ? 1 : 0);
}
}  // namespace detail

inline void enUnProcesoNuevo(const std::function<void()>& cuerpo) {
    // The test's flags are restored when it ends.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            cuerpo();
            detail::terminarLaNuevaCorrida();
        },
        ::testing::ExitedWithCode(0), "")
        << "the checks failed in a new run of the program (its failures are above)";
}

}  // namespace tolvan::test
