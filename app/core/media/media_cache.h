#pragma once

// The media download cache: one local copy of each chat media file that is played from
// disk (voice notes, videos), fetched at most once and afterwards served from the
// application-support folder "media_cache".
//
// A file's name is "med_" + the SHA-256 of the whole address (hex, 40 characters) + a
// cleaned extension taken from the address's last segment, so no address can name a file
// outside the folder or collide with another address.

#include <QString>
#include <qcoro/qcorotask.h>

#include <cstdint>
#include <functional>
#include <optional>

class QNetworkAccessManager;

namespace tolvan {

// Progress of a download, 0.0 to 1.0, reported when the whole percentage changes.
using OyenteDeAvance = std::function<void(double fraccion)>;

// Gives the absolute path of the complete local file of an absolute media address,
// downloading it first when it is not there (or is empty). Concurrent callers for one
// address share one download and its answer. Nothing (never an error) when the file could
// not be fetched: the partial file is removed and the next call tries again.
QCoro::Task<std::optional<QString>> cachedMediaPath(QString url, OyenteDeAvance alAvanzar = {});

// Starts the download of an address into the cache and forgets the result; an empty text
// does nothing.
void precargarMedio(const QString& url);

// The file name of an address inside the cache folder.
QString claveDeMedio(const QString& url);

// Settings of the cache, replaceable by tests.
struct AjustesDeMediaCache {
    // The folder; empty: the application-support folder + "/media_cache".
    QString carpeta;
    // Longest wait for the answer and for each further chunk of the body.
    int64_t inactividadMs = 30000;
    // The network access of the downloads; none: one of the cache's own.
    QNetworkAccessManager* red = nullptr;
};
AjustesDeMediaCache& ajustesDeMediaCache();

// The folder in use (created when missing).
QString carpetaDeMediaCache();
// Whether a download of the address runs now.
bool mediaCacheBajando(const QString& url);

}  // namespace tolvan
