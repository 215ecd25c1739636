#pragma once

// The picture of a group chat. A group without a picture of its own whose team has a valid
// "#RRGGBB" colour shows a rounded square in that colour with the first letter of its name;
// any other group shows the shared avatar (its picture, or the group icon).

#include <QColor>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <QWidget>

#include <optional>

class QPainter;

namespace tolvan {

class FuenteDeImagenes;
class UserAvatar;
struct TolvanColors;

class AvatarDeGrupo : public QWidget {
    Q_OBJECT
public:
    struct Datos {
        double radio = 20;
        std::optional<QString> avatarUrl;  // absolute address of the picture; empty counts as none
        std::optional<QString> equipoColor;
        QString nombre;
    };

    // The team-coloured square: its colour, the ink on it and the letter (empty: the group
    // icon), with the sizes that follow from the radius.
    struct Cuadrado {
        QColor color;
        QColor tinta;
        QString letra;
        double lado = 0;
        double radioDeEsquina = 0;
        double tamanoDeLetra = 0;
        double tamanoDeIcono = 0;
    };

    explicit AvatarDeGrupo(Datos datos, QWidget* parent = nullptr, FuenteDeImagenes* fuente = nullptr);

    // The square the data ask for; none when the shared avatar shows instead.
    static std::optional<Cuadrado> cuadradoDe(const Datos& datos);
    // The first user-perceived character of the trimmed name in upper case; empty for a
    // blank name.
    static QString letraDe(const QString& nombre);
    // Paints the square into `caja` (its side is the square's) with `base` as the font.
    static void pintarCuadrado(QPainter& p, const QRectF& caja, const Cuadrado& cuadrado, const QFont& base);
    // The shared avatar's fallback for a group in `area`: the group icon on a faint accent
    // disc, as the shared avatar draws it.
    static void pintarRespaldoDeGrupo(QPainter& p, const QRectF& area, const TolvanColors& colores);

    const Datos& datos() const { return datos_; }
    void setDatos(Datos datos);
    // The shared avatar while it shows (none while the square does).
    UserAvatar* compartido() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void reconstruir();

    Datos datos_;
    FuenteDeImagenes* fuente_;
    std::optional<Cuadrado> cuadrado_;
    QPointer<UserAvatar> compartido_;
};

}  // namespace tolvan
