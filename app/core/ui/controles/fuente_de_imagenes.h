#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <qcoro/qcorotask.h>

namespace tolvan {

// Where pictures shown by small controls (avatars) come from: the media services in the
// program, a source serving pictures from memory in tests. Credentials for the address
// (the media request headers) are the source's business, not the caller's.
//
// Both waits resume on the UI thread. The caller keeps its own life guard: a control that
// may be destroyed while waiting checks a QPointer to itself after each co_await.
class FuenteDeImagenes {
public:
    virtual ~FuenteDeImagenes() = default;

    // The picture at `url` decoded at about `lado` device pixels, when it is already held in
    // memory (no wait); a null image otherwise.
    virtual QImage enMemoria(const QString& url, int lado) const = 0;
    // Fetches and decodes the picture at `url` at about `lado` device pixels (the source may
    // round the size up to its own buckets). A null image when it cannot be fetched or
    // decoded; never throws.
    virtual QCoro::Task<QImage> imagen(QString url, int lado) = 0;
    // The raw bytes at `url` (SVG drawings); empty when they cannot be fetched. Never throws.
    virtual QCoro::Task<QByteArray> bytes(QString url) = 0;

    // The source controls use when they are given none; nullptr until the program sets one
    // (controls then keep their fallback).
    static FuenteDeImagenes* global();
    static void setGlobal(FuenteDeImagenes* fuente);
};

}  // namespace tolvan
