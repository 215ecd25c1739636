#pragma once

// The pictures the cards of a board paint: covers (decoded at 512 × 112) and people's
// photos (at 22 × 22), taken from memory when already decoded and otherwise loaded in the
// background; `llegaron` tells the board to repaint, at most once per turn of the loop.

#include "features/workspace/domain/models/adjunto_de_imagen.h"

#include <QHash>
#include <QImage>
#include <QObject>
#include <QSet>
#include <QString>

#include <optional>

class QWidget;

namespace tolvan {

class ImagenesDelTablero : public QObject {
    Q_OBJECT

public:
    // `contexto`: the widget whose screen chooses the decode sizes.
    explicit ImagenesDelTablero(QWidget* contexto);

    std::optional<QImage> portada(const AdjuntoDeImagen& adjunto);
    bool portadaRota(const AdjuntoDeImagen& adjunto) const;
    std::optional<QImage> foto(const QString& url);

    // How many loads were started (what a repaint of cards out of view never adds to).
    int cargasEmpezadas() const { return cargas_; }
    // Grows with every picture that arrives (or fails): a card painted before it may show it now.
    int generacion() const { return generacion_; }

Q_SIGNALS:
    void llegaron();

private:
    QString claveDe(const AdjuntoDeImagen& adjunto) const;
    void guardar(const QString& clave, const std::optional<QImage>& imagen, bool avisando = true);
    void avisar();

    QWidget* contexto_;
    QHash<QString, QImage> listas_;
    QSet<QString> cargando_;
    QSet<QString> rotas_;
    int cargas_ = 0;
    int generacion_ = 0;
    bool avisoPendiente_ = false;
};

}  // namespace tolvan
