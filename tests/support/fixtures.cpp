/*
 * Builds a silent WAV in memory and, for the length of a test, replaces the process-wide
 * preferences with ones stored in the test's own folder.
 */
#include "support/fixtures.h"

#include <QDataStream>

namespace tolvan::test {

QByteArray wavDeSilencio(int ms) {
    // Eight samples per millisecond, two bytes each: 1000 ms gives 8000 samples, 16000 data bytes
    // and a RIFF size of 16036.
    const int muestras = 8 * ms;
    QByteArray b;
    QDataStream s(&b, QIODevice::WriteOnly);
    s.setByteOrder(QDataStream::LittleEndian);
    s.writeRawData("RIFF", 4);
    s << quint32(36 + muestras * 2);
    s.writeRawData("WAVEfmt ", 8);
    s << quint32(16) << quint16(1) << quint16(1) << quint32(8000) << quint32(16000) << quint16(2) << quint16(16);
    s.writeRawData("data", 4);
    s << quint32(muestras * 2);
    b.append(QByteArray(muestras * 2, '\0'));
    return b;
}

void TempPreferencesTest::SetUp() {
    TempDirTest::SetUp();
    Preferences::setShared(std::make_unique<Preferences>(filePath("prefs.ini")));
}

void TempPreferencesTest::TearDown() { Preferences::setShared(nullptr); }

std::unique_ptr<Preferences> TempPreferencesTest::openAgain() const {
    return std::make_unique<Preferences>(filePath("prefs.ini"));
}

}  // namespace tolvan::test
