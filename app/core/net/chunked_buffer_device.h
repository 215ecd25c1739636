#pragma once

#include <QByteArray>
#include <QIODevice>

namespace tolvan {

// Reads a byte buffer held in memory in pieces of at most 64 KiB, without copying the
// buffer (it is shared with the caller). Random access, so it can be read again from the
// start when a request is sent again.
class ChunkedBufferDevice final : public QIODevice {
    Q_OBJECT
public:
    static constexpr qint64 kChunkBytes = 65'536;

    explicit ChunkedBufferDevice(QByteArray bytes, QObject* parent = nullptr);

    qint64 size() const override { return bytes_.size(); }
    bool isSequential() const override { return false; }
    bool atEnd() const override { return pos() >= bytes_.size(); }

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray bytes_;
};

}  // namespace tolvan
