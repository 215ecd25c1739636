#pragma once

#include "core/ui/theme/tolvan_colors.h"

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QImage>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>
#include <tuple>
#include <utility>

class QPainter;

namespace tolvan {

class AvatarSvg;
class FotoSobreRespaldo;
class FuenteDeImagenes;

// What an avatar shows.
struct DatosDeAvatar {
    std::optional<QString> imageUrl;  // full address of the photo; empty counts as none
    std::optional<QString> inicial;   // fallback text, normally one upper-case character
    std::optional<QIcon> icono;       // fallback icon when there is no text (none: a person)
    double radius = 20;
    std::optional<QColor> statusColor;  // ring colour; none: no ring
    // The ring's stroke and the gap between it and the picture, inside the 2 × radius square.
    double anchoDeAnillo = 2.5;
    double espacioDeAnillo = 3.5;
    std::optional<QColor> backgroundColor;
    std::optional<QColor> foregroundColor;
};

// The one circular picture of a person, group or board: the photo when there is one (an
// SVG drawing or an ordinary image), else an initial on a gradient disc or an icon on a
// tinted disc; an optional status ring. Always a square of 2 × radius.
class UserAvatar : public QWidget {
    Q_OBJECT
public:
    enum class Contenido { respaldo, foto, svg };
    using Par = std::pair<QColor, QColor>;

    explicit UserAvatar(DatosDeAvatar datos, QWidget* parent = nullptr, FuenteDeImagenes* fuente = nullptr);
    // An avatar whose initial is the first character of the trimmed name in upper case
    // ("?" for a blank name); the other fields come from `datos`.
    static UserAvatar* fromName(const QString& name, DatosDeAvatar datos = {}, QWidget* parent = nullptr,
                                FuenteDeImagenes* fuente = nullptr);

    const DatosDeAvatar& datos() const { return datos_; }
    // Shows other data; a changed photo address starts from the fallback again.
    void setDatos(DatosDeAvatar datos);

    // Which of the three ways of drawing the data asks for.
    Contenido contenido() const;
    // True once the photo arrived and covers the fallback.
    bool fotoVisible() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    // The first user-perceived character of the trimmed text, in upper case; "?" when blank.
    static QString inicialDe(const QString& name);
    // Whether the address names an SVG drawing: its path (the whole text when it does not
    // parse), lower-cased, ends with ".svg". Query and fragment do not count.
    static bool _isSvg(const QString& url);
    // Index 0..6 of the fallback gradient pair for a text.
    static int _gradientFor(const QString& text);
    static Par parDeGradiente(int indice);

    // Fallback colours: the gradient (or the given background twice), and the ink: the
    // given foreground when it contrasts at least 3 with the midpoint over `superficie`,
    // else the readable ink for the midpoint.
    struct ColoresDeRespaldo {
        QColor primero;
        QColor segundo;
        QColor tinta;
    };
    static ColoresDeRespaldo coloresDeRespaldo(const DatosDeAvatar& datos, const QColor& superficie);
    // The square inside the ring (the whole square without a ring).
    static QRectF areaInterior(double radius, bool conAnillo);
    static QRectF areaInterior(const DatosDeAvatar& datos);

    // The initial's disc casts a shadow: the disc 2 pixels lower, blurred over 6 pixels.
    static constexpr double kBajadaDeSombra = 2;
    static constexpr double kDifuminadoDeSombra = 6;
    // The shadow of the disc `area` in `color`, painted on a transparent square of `lado`
    // (logical pixels) at the pixel ratio. A widget cannot paint outside itself: the shadow
    // fades out over the square's last 3 pixels rather than being cut there, and its faint
    // fringe above the disc's top is left out (the ring's gap above the disc stays clear).
    // Whole in the gap of a ring; without one, it shows in the square's corners.
    static QImage sombraDe(double lado, const QRectF& area, const QColor& color, qreal dpr);

    // What painting an avatar takes from the widget it shows in.
    struct Contexto {
        TolvanColors colores;
        QFont fuente;
        qreal dpr = 1;
        static Contexto de(const QWidget* widget);
    };
    // The avatar's fallback (ring, disc and initial or icon; never the photo) painted once
    // into an image shared by every avatar that looks the same: for views that paint many
    // avatars themselves instead of holding an avatar widget for each.
    static QImage imagenDeRespaldo(const DatosDeAvatar& datos, const Contexto& ctx);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

private:
    static QImage hacerSombra(double lado, const QRectF& area, const QColor& color, qreal dpr);
    void reconstruir();
    // The ring and what shows inside it, as `paintEvent` draws them.
    void pintarTodo(QPainter& p) const;
    static void pintarTodoDe(QPainter& p, const DatosDeAvatar& datos, const Contexto& ctx, bool fotoVisible);
    static void pintarRespaldoDe(QPainter& p, const DatosDeAvatar& datos, const QRectF& area, const Contexto& ctx);
    // An initial's avatar painted once into an image shared by every avatar that looks the
    // same (size, ring, colours, initial, font and pixel ratio).
    QImage imagenDeRespaldo() const;

    DatosDeAvatar datos_;
    FuenteDeImagenes* fuente_;
    QPointer<FotoSobreRespaldo> foto_;
    QPointer<AvatarSvg> svg_;
};

}  // namespace tolvan
