#pragma once

#include "core/preferences.h"

#include <QByteArray>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

namespace tolvan::test {

// A WAV file of the given length: 16-bit mono 8 kHz silence.
QByteArray wavDeSilencio(int ms);

// A fresh temporary folder per test, removed afterwards.
class TempDirTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }
    QString path() const { return dir_.path(); }
    QString filePath(const QString& name) const { return dir_.filePath(name); }

private:
    QTemporaryDir dir_;
};

// Preferences in a temporary file, installed as the process-wide preferences for the
// test's duration.
class TempPreferencesTest : public TempDirTest {
protected:
    void SetUp() override;
    void TearDown() override;
    Preferences& prefs() { return Preferences::shared(); }
    // Another Preferences object on the same file, as a second process would see it.
    std::unique_ptr<Preferences> openAgain() const;
};

}  // namespace tolvan::test
