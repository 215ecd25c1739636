#include "support/fixtures.h"

namespace tolvan::test {

void TempPreferencesTest::SetUp() {
    TempDirTest::SetUp();
    Preferences::setShared(std::make_unique<Preferences>(filePath("prefs.ini")));
}

void TempPreferencesTest::TearDown() { Preferences::setShared(nullptr); }

std::unique_ptr<Preferences> TempPreferencesTest::openAgain() const {
    return std::make_unique<Preferences>(filePath("prefs.ini"));
}

}  // namespace tolvan::test
