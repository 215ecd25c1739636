#pragma once

// The disk caches of network pictures. Each store keeps at most a number of pictures (the
// oldest go first) for at most an age (an older copy is fetched again, and kept only when
// that fails), fetches at most 10 at once, and shares one fetch among the callers of one
// key. `MediaCache` holds the program's four stores.

#include "core/media/resultado_compartido.h"
#include "core/net/api_config.h"
#include "core/net/input_limits.h"

#include <QByteArray>
#include <QString>
#include <qcoro/qcorotask.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>

class QNetworkAccessManager;

namespace tolvan {

class Clock;

// What a fetcher answers: the HTTP status (0 without an answer) and the body of a 200.
struct RespuestaDeImagen {
    int estado = 0;
    QByteArray bytes;
    QString error;
};

// Fetches one picture.
class Buscador {
public:
    virtual ~Buscador() = default;
    virtual QCoro::Task<RespuestaDeImagen> get(QString url) = 0;
};

// A plain HTTP fetcher. With `conCredencial` every request carries the media headers that
// ApiConfig::mediaHeadersFor allows for its address (the API origin only); `extra` headers
// go with every request (the map tiles' User-Agent). A picture is held in memory to be
// decoded, so a body of more than `maximoDeBytes` (announced or received) is no answer.
class BuscadorHttp : public Buscador {
public:
    explicit BuscadorHttp(bool conCredencial, HttpHeaders extra = {}, QNetworkAccessManager* red = nullptr,
                          int64_t maximoDeBytes = kMaxBytesDeArchivo);
    QCoro::Task<RespuestaDeImagen> get(QString url) override;

    // Longest wait for the answer and for each chunk of the body.
    static int64_t& inactividadMs();

private:
    bool conCredencial_;
    HttpHeaders extra_;
    QNetworkAccessManager* red_;
    int64_t maximoDeBytes_;
};

// The fetcher of the bubble photos: the inner fetcher's 200 answers are shrunk with
// `achicar` (default achicarFoto) when that gives smaller bytes.
class ServicioQueAchicaFotos : public Buscador {
public:
    using Achicar = std::function<QCoro::Task<std::optional<QByteArray>>(QByteArray)>;
    ServicioQueAchicaFotos(std::unique_ptr<Buscador> interno, Achicar achicar = {});
    QCoro::Task<RespuestaDeImagen> get(QString url) override;

private:
    std::unique_ptr<Buscador> interno_;
    Achicar achicar_;
};

class AlmacenDeImagenes {
public:
    AlmacenDeImagenes(QString nombre, int maxObjetos, int64_t maxEdadSegundos, std::unique_ptr<Buscador> buscador,
                      QString carpeta, Clock& clock, int concurrentes = 10);
    ~AlmacenDeImagenes();

    const QString& nombre() const { return nombre_; }
    // The picture's bytes, from disk when a fresh copy is there, else fetched (and
    // stored); none when it cannot be had. `clave` defaults to the address.
    QCoro::Task<std::optional<QByteArray>> obtener(QString url, QString clave = {});
    // Opens the store's index (reads its folder) without fetching anything.
    void abrirIndice();
    // How many pictures the store holds.
    int objetos();
    // The file of a key, when it is stored.
    std::optional<QString> archivoDe(const QString& clave);
    // Fetches running now.
    int buscando() const { return activos_; }

private:
    QString archivoDeClave(const QString& clave) const;
    void guardar(const QString& archivo, const QByteArray& bytes);
    void podar();
    QCoro::Task<std::optional<QByteArray>> buscar(QString url, QString archivo, std::optional<QByteArray> viejo);
    QCoro::Task<void> turno();
    void soltarTurno();

    QString nombre_;
    int maxObjetos_;
    int64_t maxEdadMs_;
    std::unique_ptr<Buscador> buscador_;
    QString carpeta_;
    Clock& clock_;
    int concurrentes_;
    bool indiceAbierto_ = false;
    std::map<QString, int64_t> indice_;  // file name → time stored (ms)
    std::map<QString, ResultadoCompartido<std::optional<QByteArray>>> enCurso_;
    int activos_ = 0;
    std::deque<ResultadoCompartido<bool>> esperando_;
};

// The program's four picture stores, each made on first use.
class MediaCache {
public:
    // Avatars, stickers ("stk_" + stored address), wallpapers: 2000 pictures, 90 days.
    static AlmacenDeImagenes& iconos();
    // Gallery, link-preview pictures ("vista_previa_" + link), task photos: 300, 365 days.
    static AlmacenDeImagenes& imagenes();
    // Photo bubbles ("msg_" + message id), shrunk to 1280 wide: 3000, 365 days.
    static AlmacenDeImagenes& fotosDeBurbuja();
    // Map tiles, without the credential, with the program's User-Agent: 400, 30 days.
    static AlmacenDeImagenes& teselas();
    // Opens the indexes of fotosDeBurbuja, iconos and imagenes, in that order.
    static void precalentar();

    // The folder of the stores; empty: the user's cache folder. Set before first use.
    static QString& carpetaRaiz();
    // Drops the stores (tests: with a new carpetaRaiz, they are made again).
    static void reiniciar();
};

}  // namespace tolvan
