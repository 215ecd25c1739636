#pragma once

#include <QColor>
#include <QImage>
#include <QPixmap>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <optional>

namespace tolvan {

class FuenteDeImagenes;

// A photo painted as a circle over whatever lies beneath it (the avatar's fallback). Until
// the photo arrives it paints nothing, so the fallback shows; a failure keeps or brings back
// the fallback. Transparent to the mouse.
class FotoSobreRespaldo : public QWidget {
    Q_OBJECT
public:
    // `fondo`: the colour shown behind the loaded photo; none: the palette's `superficieAlta`
    // at paint time.
    FotoSobreRespaldo(FuenteDeImagenes* fuente, std::optional<QColor> fondo, QWidget* parent = nullptr);

    // Listens to another photo (address and decode size in device pixels). The same photo
    // changes nothing; another one clears the loaded flag first.
    void setFoto(const QString& url, int lado);
    bool cargada() const { return cargada_; }

Q_SIGNALS:
    // The loaded flag changed.
    void cargadaCambio(bool cargada);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void _escuchar();
    void _llego(const QImage& imagen, bool enElActo);
    void _fallo();
    void poner(bool cargada);

    FuenteDeImagenes* fuente_;
    std::optional<QColor> fondo_;
    QString url_;
    int lado_ = 0;
    QImage imagen_;
    // The photo scaled and cut round at the widget's size, for `claveDelCirculo_` (size, pixel
    // ratio, ground and photo): a paint copies it.
    QPixmap circulo_;
    QString claveDelCirculo_;
    bool cargada_ = false;
    uint64_t generacion_ = 0;
};

}  // namespace tolvan
