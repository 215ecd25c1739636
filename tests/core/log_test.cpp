/*
 * Checks that logLine hands the installed sink one line per call, with the area in brackets before
 * the text, for plain and QString messages alike.
 */
#include "core/log.h"

#include <QString>
#include <gtest/gtest.h>

#include <vector>

TEST(Log, WritesAreaPrefixedLines) {
    std::vector<std::string> lines;
    tolvan::setLogSink([&](const std::string& line) { lines.push_back(line); });
    tolvan::logLine("ws", "conectado");
    tolvan::logLine("local", QStringLiteral("caché lista"));
    tolvan::setLogSink({});
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "[ws] conectado");
    EXPECT_EQ(lines[1], "[local] caché lista");
}
