#pragma once

// Helpers shared by the tests of the message records: readable QString output in
// failure messages and short ways to build texts with exact UTF-16 units.

#include <QByteArray>
#include <QString>
#include <gtest/gtest.h>

#include <ctime>
#include <initializer_list>
#include <ostream>

inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

namespace tolvan::test {

// A text made of exactly these UTF-16 code units.
inline QString unidades(std::initializer_list<char16_t> units) {
    QString out;
    for (char16_t u : units) out += QChar(u);
    return out;
}

inline QString u8(const char* utf8) { return QString::fromUtf8(utf8); }

// Runs the test in a given local time zone (POSIX TZ form, UTC until usarZona says
// otherwise) and restores the previous one.
class EnZona : public ::testing::Test {
protected:
    void usarZona(const char* tz) {
        qputenv("TZ", tz);
        tzset();
    }
    void SetUp() override {
        previa_ = qgetenv("TZ");
        habia_ = qEnvironmentVariableIsSet("TZ");
        usarZona("UTC0");
    }
    void TearDown() override {
        if (habia_) {
            qputenv("TZ", previa_);
        } else {
            qunsetenv("TZ");
        }
        tzset();
    }

private:
    QByteArray previa_;
    bool habia_ = false;
};

}  // namespace tolvan::test
