/*
 * Exercises the preferences store on a temporary file: typed values, persistence, removal and key
 * checks. The fixture's prefs() is the store under test, and openAgain() gives a second one over
 * the same file, which shows what really reached the disk. A getter answers with an optional,
 * empty when the key is missing or holds an incompatible type.
 */
#include "core/preferences.h"
#include "support/fixtures.h"

#include <QFile>
#include <QStandardPaths>

#include <stdexcept>

using tolvan::test::TempPreferencesTest;

namespace {

TEST_F(TempPreferencesTest, EachTypeRoundTripsAndOtherTypesReadAsNothing) {
    prefs().setString("tolvan_device_token", "abc");
    prefs().setInt("tolvan.desktop.left", 320);
    prefs().setDouble("audio_velocidad", 1.5);
    prefs().setBool("tolvan_notif", false);
    prefs().setStringList("tableros_recientes", {"g1", "g2"});

    EXPECT_EQ(prefs().getString("tolvan_device_token"), QString("abc"));
    EXPECT_EQ(prefs().getInt("tolvan.desktop.left"), 320);
    EXPECT_EQ(prefs().getDouble("audio_velocidad"), 1.5);
    EXPECT_EQ(prefs().getBool("tolvan_notif"), false);
    EXPECT_EQ(prefs().getStringList("tableros_recientes"), QStringList({"g1", "g2"}));

    EXPECT_FALSE(prefs().getInt("tolvan_device_token").has_value());
    EXPECT_FALSE(prefs().getString("tolvan.desktop.left").has_value());
    EXPECT_FALSE(prefs().getBool("audio_velocidad").has_value());
    EXPECT_FALSE(prefs().getString("tableros_recientes").has_value());
    // The one crossing that is allowed: an integer reads as a double, while the double above does
    // not read as a bool.
    EXPECT_EQ(prefs().getDouble("tolvan.desktop.left"), 320.0);
    EXPECT_FALSE(prefs().getString("missing").has_value());
}

TEST_F(TempPreferencesTest, SurvivesReopeningAndSeesOtherWriters) {
    prefs().setString("tolvan_theme_mode", "dark");
    auto other = openAgain();
    EXPECT_EQ(other->getString("tolvan_theme_mode"), QString("dark"));

    other->setString("tolvan_theme_mode", "light");
    other->setInt("mi_tablero_orden", 3);
    // After another instance has written, reload() comes before the reads that expect its values.
    prefs().reload();
    EXPECT_EQ(prefs().getString("tolvan_theme_mode"), QString("light"));
    EXPECT_EQ(prefs().getInt("mi_tablero_orden"), 3);
}

TEST_F(TempPreferencesTest, RemoveAndPrefixRemoval) {
    prefs().setString("tolvan_device_token", "t");
    prefs().setString("tolvan_user_id", "u");
    prefs().setInt("tolvan.desktop.left", 1);
    prefs().setDouble("audio_velocidad", 2.0);
    prefs().remove("tolvan_user_id");
    EXPECT_FALSE(prefs().contains("tolvan_user_id"));

    // The match includes the underscore, so "tolvan_device_token" goes and "tolvan.desktop.left"
    // stays.
    prefs().removeWithPrefix("tolvan_");
    QStringList keys = prefs().keys();
    keys.sort();
    EXPECT_EQ(keys, QStringList({"audio_velocidad", "tolvan.desktop.left"}));
    // A fresh instance also finds two keys, so the removals were written to the file and not just
    // to memory.
    EXPECT_EQ(openAgain()->keys().size(), 2);
}

TEST_F(TempPreferencesTest, KeysWithSlashesAreRefused) {
    // Both slashes and the empty key are refused on reads as well as writes, so a bad key cannot
    // pass for a missing one.
    for (const char* key : {"a/b", "a\\b", ""}) {
        EXPECT_THROW(prefs().setString(key, "x"), std::invalid_argument) << key;
        EXPECT_THROW((void)prefs().getString(key), std::invalid_argument) << key;
    }
}

TEST_F(TempPreferencesTest, StoresInTheGivenFileNotInTheHomeFolder) {
    prefs().setBool("k", true);
    EXPECT_EQ(prefs().filePath(), filePath("prefs.ini"));
    EXPECT_TRUE(QFile::exists(filePath("prefs.ini")));
}

}  // namespace
