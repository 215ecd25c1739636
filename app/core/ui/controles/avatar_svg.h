#pragma once

#include <QByteArray>
#include <QPointer>
#include <QString>
#include <QWidget>

namespace tolvan {

class CargaDiferida;
class FuenteDeImagenes;

// An SVG avatar: fetches the drawing through the picture source and draws it with the
// on-demand SVG part. Shows nothing while either loads or when the drawing cannot be had.
class AvatarSvg : public QWidget {
    Q_OBJECT
public:
    // Name of the view the SVG part registers, and of the property that hands it the bytes.
    static const char* const kVista;
    static const char* const kPropiedadSvg;

    AvatarSvg(const QString& url, FuenteDeImagenes* fuente, QWidget* parent = nullptr);

    const QString& url() const { return url_; }
    // The drawing's bytes once fetched; empty before or on failure.
    const QByteArray& svg() const { return svg_; }

Q_SIGNALS:
    void svgCambio();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void pedir();
    void entregar();

    QString url_;
    FuenteDeImagenes* fuente_;
    QByteArray svg_;
    bool pedido_ = false;
    CargaDiferida* carga_;
};

}  // namespace tolvan
