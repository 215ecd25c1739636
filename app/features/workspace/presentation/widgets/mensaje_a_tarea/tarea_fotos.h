#pragma once

// `TareaFotos`: the photo strip of a task. It shows the photos it is given as thumbnails
// (tap: the viewer; secondary click: copy, view, remove), and, when its host takes additions,
// adds photos from image files, the clipboard, the webcam and a screen-region capture, each
// shown as a pending thumbnail until the host answers. It keeps no task data: additions and
// removals go to the host, which decides when they reach the server.

#include "features/workspace/presentation/viewmodels/tarea/sesion_de_tarea.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QWidget>
#ifndef Q_MOC_RUN  // moc cannot parse the C++20 headers QCoro and clock.h pull in
#include "core/clock.h"
#include <qcoro/qcorotask.h>
#endif

#include <vector>

namespace tolvan {

// What the strip hands additions and removals to; true means accepted.
class DestinoDeFotos {
public:
    virtual ~DestinoDeFotos() = default;
    virtual QCoro::Task<bool> agregarFoto(QByteArray bytes, QString nombre, QString tipo) = 0;
    virtual QCoro::Task<bool> quitarFoto(FotoVisible foto) = 0;
};

class TareaFotos : public QWidget {
    Q_OBJECT
public:
    static constexpr int kLado = 88;
    static constexpr int kLadoCompacto = 80;

    // Without `destino` the strip is read only. `destino` must outlive the strip.
    TareaFotos(std::vector<FotoVisible> fotos, DestinoDeFotos* destino, bool compacta, QWidget* parent = nullptr,
               Clock& clock = Clock::system());

    // "<prefix>_<ms>.<ext>": "captura" for a capture, else "foto".
    static QString nombreDeFoto(const QString& tipo, int64_t ms, const QString& formato);

    // `agregar`: one image handed to the host, shown pending until it answers.
    QCoro::Task<void> agregar(QByteArray bytes, QString formato, QString tipo = QStringLiteral("foto"));
    // `_agregarBytes`: anything that is no image gives "Eso no es una imagen".
    QCoro::Task<void> _agregarBytes(QByteArray bytes, QString tipo = QStringLiteral("foto"));
    // The files the file dialog gave, one after another.
    QCoro::Task<void> agregarArchivos(QStringList rutas);
    QCoro::Task<void> _pegar();
    QCoro::Task<void> _camara();
    QCoro::Task<void> _captura();
    QCoro::Task<void> _quitar(FotoVisible foto);
    void _ver(const FotoVisible& foto);
    QCoro::Task<void> copiar(FotoVisible foto);

    int pendientes() const { return static_cast<int>(enCurso_.size()); }
    // Another list of photos from the host (its hosts that outlive a change keep the strip, so
    // the additions in flight keep their pending thumbnails); shown on the next turn.
    void ponerFotos(std::vector<FotoVisible> fotos);

Q_SIGNALS:
    // The strip built its controls again (they joined the end of the window's Tab order).
    void construida();

private:
    void construir();
    void pedirConstruccion();
    void elegir();
    QWidget* miniatura(const FotoVisible& foto, bool pendiente, int lado, QWidget* padre);
    QWidget* botonesCompletos(QWidget* padre);
    QWidget* botonesCompactos(QWidget* padre);

    std::vector<FotoVisible> fotos_;
    DestinoDeFotos* destino_;
    bool compacta_;
    Clock& clock_;
    std::vector<QByteArray> enCurso_;
    bool construccionPedida_ = false;
};

}  // namespace tolvan
