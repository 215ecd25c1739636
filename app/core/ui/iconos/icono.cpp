#include "core/ui/iconos/icono.h"

#include "core/log.h"
#include "core/ui/theme/tolvan_colors.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <vector>

namespace tolvan {
namespace detalle_de_iconos {

void nombreDeIconoDesconocido() {}

}  // namespace detalle_de_iconos

namespace {

constexpr auto kPrefijo = QLatin1String("tolvan-icono:");
constexpr double kOpacidadDesactivado = 0.38;

// Paints the glyph; the colour comes from the widget's theme when there is a slot.
class MotorDeIcono final : public QIconEngine {
public:
    MotorDeIcono(NombreDeIcono nombre, std::optional<RanuraDeColor> ranura, const QWidget* tema, QColor fijo)
        : nombre_(nombre), ranura_(ranura), tema_(const_cast<QWidget*>(tema)), fijo_(fijo) {}

    void paint(QPainter* p, const QRect& rect, QIcon::Mode mode, QIcon::State) override {
        pintarIcono(*p, nombre_, rect, colorPara(mode));
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return scaledPixmap(size, mode, state, 1.0);
    }

    // A button asks for its icon's pixmap at every paint: the last few drawn are kept, by size,
    // scale and the colour they were drawn in (so a theme change draws them again).
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override {
        const QColor color = colorPara(mode);
        const QRgb rgba = color.rgba();
        for (const Dibujado& d : dibujados_)
            if (d.lado == size && d.escala == scale && d.color == rgba) return d.pixmap;
        QPixmap px(size * scale);
        px.fill(Qt::transparent);
        px.setDevicePixelRatio(scale);
        {
            QPainter p(&px);
            pintarIcono(p, nombre_, QRect(QPoint(0, 0), size), color);
        }
        if (dibujados_.size() == kDibujadosGuardados) dibujados_.erase(dibujados_.begin());
        dibujados_.push_back({size, scale, rgba, px});
        return px;
    }

    QIconEngine* clone() const override { return new MotorDeIcono(*this); }
    QString key() const override { return QStringLiteral("tolvan-icono"); }
    QString iconName() override {
        return kPrefijo + QString::fromLatin1(nombre_.nombre().data(), qsizetype(nombre_.nombre().size()));
    }
    bool isNull() override { return false; }

private:
    // The theme's colour now (or the fixed one), faded when disabled.
    QColor colorPara(QIcon::Mode mode) const {
        QColor color = ranura_ ? colorDeRanura(TolvanColorsX::colors(tema_.data()), *ranura_) : fijo_;
        if (mode == QIcon::Disabled) color.setAlphaF(color.alphaF() * kOpacidadDesactivado);
        return color;
    }

    struct Dibujado {
        QSize lado;
        qreal escala;
        QRgb color;
        QPixmap pixmap;
    };
    static constexpr std::size_t kDibujadosGuardados = 4;

    NombreDeIcono nombre_;
    std::optional<RanuraDeColor> ranura_;
    QPointer<QWidget> tema_;
    QColor fijo_;
    std::vector<Dibujado> dibujados_;
};

QString registrarFuente() {
    // The system may carry the same font under the same family name (the package this copy
    // comes from installs it as .ttf, .woff and .woff2). A font added before the database has
    // read the system's fonts loses to them, and the text engine then opens whichever copy it
    // listed first: the .woff2 one costs its decompression, several milliseconds on the
    // window's thread, the first time an icon is drawn. Added after that read, this copy is the
    // one the family resolves to.
    QFontDatabase::families();
    const int id = QFontDatabase::addApplicationFont(QStringLiteral(":/iconos/MaterialIcons-Regular.ttf"));
    const QStringList familias = id >= 0 ? QFontDatabase::applicationFontFamilies(id) : QStringList{};
    if (familias.isEmpty()) {
        logLine("ui", QStringLiteral("no se pudo cargar la fuente de iconos"));
        return {};
    }
    return familias.first();
}

}  // namespace

std::optional<NombreDeIcono> NombreDeIcono::buscar(std::string_view nombre) {
    const std::size_t i = detalle_de_iconos::indiceDe(nombre);
    if (i == kCantidadDeIconos) return std::nullopt;
    return NombreDeIcono(i, 0);
}

QString NombreDeIcono::glifo() const {
    const char32_t c = codigo();
    return QString::fromUcs4(&c, 1);
}

QColor colorDeRanura(const TolvanColors& colores, RanuraDeColor ranura) {
    switch (ranura) {
        case RanuraDeColor::texto:
            return colores.texto;
        case RanuraDeColor::textoSecundario:
            return colores.textoSecundario;
        case RanuraDeColor::acento:
            return colores.acento;
        case RanuraDeColor::sobreAcento:
            return colores.sobreAcento;
        case RanuraDeColor::exito:
            return colores.exito;
        case RanuraDeColor::advertencia:
            return colores.advertencia;
        case RanuraDeColor::peligro:
            return colores.peligro;
    }
    return colores.texto;
}

QString familiaDeIconos() {
    static const QString familia = registrarFuente();
    return familia;
}

QFont fuenteDeIconos(double pixeles) {
    QFont f(familiaDeIconos());
    f.setPixelSize(qMax(1, qRound(pixeles)));
    f.setStyleStrategy(QFont::NoFontMerging);
    f.setHintingPreference(QFont::PreferNoHinting);
    // Set, not left to the painter: unset, they come from the widget's font, and a struck-out
    // label would strike its icons through too.
    f.setStrikeOut(false);
    f.setUnderline(false);
    f.setOverline(false);
    return f;
}

void pintarIcono(QPainter& p, NombreDeIcono nombre, const QRectF& caja, const QColor& color) {
    const double lado = qMin(caja.width(), caja.height());
    if (lado <= 0) return;
    const QRectF cuadro(caja.center().x() - lado / 2, caja.center().y() - lado / 2, lado, lado);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setFont(fuenteDeIconos(lado));
    p.setPen(color);
    p.drawText(cuadro, Qt::AlignCenter, nombre.glifo());
    p.restore();
}

QIcon icono(NombreDeIcono nombre, RanuraDeColor ranura, const QWidget* tema) {
    return QIcon(new MotorDeIcono(nombre, ranura, tema, {}));
}

QIcon icono(NombreDeIcono nombre, const QColor& color) {
    return QIcon(new MotorDeIcono(nombre, std::nullopt, nullptr, color));
}

std::optional<NombreDeIcono> nombreDeIcono(const QIcon& i) {
    const QString n = i.name();
    if (!n.startsWith(kPrefijo)) return std::nullopt;
    const QByteArray latin = n.mid(kPrefijo.size()).toLatin1();
    return NombreDeIcono::buscar(std::string_view(latin.constData(), std::size_t(latin.size())));
}

}  // namespace tolvan
