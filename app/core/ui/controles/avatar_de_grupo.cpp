/*
 * Shows a group either as a team-coloured square painted here or through a child UserAvatar, never
 * both. The choice is made again whenever the data change: a picture comes first, then a valid
 * team colour gives the square, and the rest goes to the child. `cuadrado_` holds the outcome, and
 * painting does nothing while it is empty.
 */
#include "core/ui/controles/avatar_de_grupo.h"

#include "core/ui/colores/color_de_equipo.h"
#include "core/ui/controles/user_avatar.h"
#include "core/ui/emoji/texto_con_emojis.h"
#include "core/ui/iconos/icono.h"
#include "core/ui/theme/tolvan_colors.h"

#include <QPainter>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <cmath>

namespace tolvan {

AvatarDeGrupo::AvatarDeGrupo(Datos datos, QWidget* parent, FuenteDeImagenes* fuente)
    : QWidget(parent), datos_(std::move(datos)), fuente_(fuente) {
    setAttribute(Qt::WA_NoSystemBackground);
    reconstruir();
}

QString AvatarDeGrupo::letraDe(const QString& nombre) {
    const QString limpio = nombre.trimmed();
    if (limpio.isEmpty()) return {};
    // Cuts at the first grapheme rather than the first QChar, so an emoji or an accented letter
    // made of several units stays whole.
    QTextBoundaryFinder grafemas(QTextBoundaryFinder::Grapheme, limpio);
    const qsizetype fin = grafemas.toNextBoundary();
    // The finder returns -1 when it has no boundary; one unit is then taken.
    return limpio.left(fin > 0 ? fin : 1).toUpper();
}

std::optional<AvatarDeGrupo::Cuadrado> AvatarDeGrupo::cuadradoDe(const Datos& datos) {
    // An empty address counts as no picture, here and in reconstruir.
    if (datos.avatarUrl && !datos.avatarUrl->isEmpty()) return std::nullopt;
    if (!datos.equipoColor) return std::nullopt;
    const std::optional<QColor> color = colorFromHex(*datos.equipoColor);
    if (!color) return std::nullopt;
    Cuadrado c;
    c.color = *color;
    c.tinta = TolvanColors::inkOn(*color);
    c.letra = letraDe(datos.nombre);
    // All measures follow the radius: 20 gives a side of 40, corners of 12, a letter of 17 and an
    // icon of 20.
    c.lado = 2 * datos.radio;
    c.radioDeEsquina = 0.6 * datos.radio;
    c.tamanoDeLetra = 0.85 * datos.radio;
    c.tamanoDeIcono = datos.radio;
    return c;
}

void AvatarDeGrupo::pintarCuadrado(QPainter& p, const QRectF& caja, const Cuadrado& cuadrado, const QFont& base) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(cuadrado.color);
    p.drawRoundedRect(caja, cuadrado.radioDeEsquina, cuadrado.radioDeEsquina);
    // A blank name has no letter, so the group icon is drawn in the same ink.
    if (cuadrado.letra.isEmpty()) {
        const double t = cuadrado.tamanoDeIcono;
        pintarIcono(p, "group", QRectF(caja.center().x() - t / 2, caja.center().y() - t / 2, t, t), cuadrado.tinta);
    } else {
        QFont f = base;
        // QFont needs a pixel size above 0, so a tiny radius still gets 1.
        f.setPixelSize(std::max(1, static_cast<int>(std::lround(cuadrado.tamanoDeLetra))));
        f.setWeight(QFont::ExtraBold);
        p.setFont(f);
        p.setPen(cuadrado.tinta);
        pintarConEmojis(p, caja, Qt::AlignCenter, cuadrado.letra);
    }
    p.restore();
}

void AvatarDeGrupo::pintarRespaldoDeGrupo(QPainter& p, const QRectF& area, const TolvanColors& colores) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    QColor fondo = colores.acento;
    fondo.setAlphaF(0.15f);
    p.setPen(Qt::NoPen);
    p.setBrush(fondo);
    p.drawEllipse(area);
    // The icon takes half the width: in an area 40 wide it is 20 by 20, centred.
    const double r = area.width() / 2;
    pintarIcono(p, "group", QRectF(area.center().x() - r / 2, area.center().y() - r / 2, r, r), colores.acento);
    p.restore();
}

UserAvatar* AvatarDeGrupo::compartido() const { return compartido_; }

void AvatarDeGrupo::setDatos(Datos datos) {
    datos_ = std::move(datos);
    reconstruir();
    update();
}

QSize AvatarDeGrupo::sizeHint() const {
    const int lado = static_cast<int>(std::lround(2 * datos_.radio));
    return {lado, lado};
}

void AvatarDeGrupo::reconstruir() {
    const int lado = static_cast<int>(std::lround(2 * datos_.radio));
    // The diameter is rounded to whole pixels: a radius of 10.3 gives a widget of 21 by 21.
    setFixedSize(lado, lado);
    cuadrado_ = cuadradoDe(datos_);
    setObjectName(cuadrado_ ? QStringLiteral("avatar-grupo-equipo") : QStringLiteral("avatar-grupo"));
    if (cuadrado_) {
        // The child would otherwise cover the square painted beneath it.
        delete compartido_;
        return;
    }
    DatosDeAvatar d;
    if (datos_.avatarUrl && !datos_.avatarUrl->isEmpty()) d.imageUrl = datos_.avatarUrl;
    d.icono = icono("group", QColor(Qt::black));  // the avatar tints it
    d.radius = datos_.radio;
    // An existing child is given the new data in place, so it is created only when there is none.
    if (compartido_) {
        compartido_->setDatos(std::move(d));
    } else {
        compartido_ = new UserAvatar(std::move(d), this, fuente_);
        compartido_->move(0, 0);
        // Qt leaves a child hidden when it is added to a parent already on screen, and this can
        // run at any later change of data.
        compartido_->show();
    }
}

void AvatarDeGrupo::paintEvent(QPaintEvent*) {
    if (!cuadrado_) return;
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    pintarCuadrado(p, QRectF(rect()), *cuadrado_, font());
}

}  // namespace tolvan
