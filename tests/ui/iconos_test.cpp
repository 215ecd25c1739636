// The icon set's helper: every name of its table is a glyph of the font with the package's
// code point, names resolve (also in the design's spelling) and unknown ones do not, and the
// icons draw centred in their box, in the colour slot of the theme they are shown with.

#include "core/ui/iconos/icono.h"
#include "core/ui/theme/tolvan_colors.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRawFont>
#include <QRegularExpression>
#include <QWidget>
#include <gtest/gtest.h>

#include <map>
#include <string>

namespace tolvan::test {
namespace {

// The code points the package lists, by name ("star" → 0xE838).
std::map<std::string, char32_t> codigosDelPaquete() {
    std::map<std::string, char32_t> codigos;
    QFile archivo(QStringLiteral(TOLVAN_CODIGOS_DE_ICONOS));
    if (!archivo.open(QIODevice::ReadOnly)) return codigos;
    static const QRegularExpression linea(QStringLiteral("^\\s*\"([a-z0-9_]+)\":\\s*([0-9a-f]+),?\\s*$"));
    for (const QByteArray& l : archivo.readAll().split('\n')) {
        const auto m = linea.match(QString::fromUtf8(l));
        if (m.hasMatch()) codigos[m.captured(1).toStdString()] = char32_t(m.captured(2).toUInt(nullptr, 16));
    }
    return codigos;
}

TEST(IconoTabla, EveryNameIsAGlyphOfTheFontWithThePackagesCodePoint) {
    ASSERT_FALSE(familiaDeIconos().isEmpty()) << "the icon font did not load";
    QFile ttf(QStringLiteral(":/iconos/MaterialIcons-Regular.ttf"));
    ASSERT_TRUE(ttf.open(QIODevice::ReadOnly));
    const QRawFont fuente(ttf.readAll(), 48);
    ASSERT_TRUE(fuente.isValid());
    const auto paquete = codigosDelPaquete();
    ASSERT_GT(paquete.size(), 1000u) << "the package's code point list was not read";

    for (const EntradaDeIcono& e : kTablaDeIconos) {
        const std::string nombre(e.nombre);
        SCOPED_TRACE(nombre);
        const auto enPaquete = paquete.find(nombre);
        ASSERT_NE(enPaquete, paquete.end()) << "not a name of the icon set";
        EXPECT_EQ(enPaquete->second, e.codigo);
        EXPECT_TRUE(fuente.supportsCharacter(e.codigo));
        const auto glifos = fuente.glyphIndexesForString(QString::fromUcs4(&e.codigo, 1));
        ASSERT_EQ(glifos.size(), 1);
        EXPECT_FALSE(fuente.pathForGlyph(glifos[0]).isEmpty()) << "the glyph draws nothing";
    }
}

TEST(IconoTabla, TheFamilyResolvesToTheCopyTheProgramCarriesEvenWhenTheSystemHasOneToo) {
    // Asked for before anything read the system's fonts, as the first page's first icon may be.
    // Where the system carries the same font (the package installs .ttf, .woff and .woff2
    // copies), the .woff2 one comes back with other glyph data; elsewhere there is one copy.
    ASSERT_FALSE(familiaDeIconos().isEmpty()) << "the icon font did not load";
    QFile ttf(QStringLiteral(":/iconos/MaterialIcons-Regular.ttf"));
    ASSERT_TRUE(ttf.open(QIODevice::ReadOnly));
    const QRawFont propia(ttf.readAll(), 40);
    const QRawFont usada = QRawFont::fromFont(fuenteDeIconos(40));
    ASSERT_TRUE(usada.isValid());
    for (const char* tabla : {"head", "glyf", "loca"}) {
        SCOPED_TRACE(tabla);
        EXPECT_TRUE(usada.fontTable(tabla) == propia.fontTable(tabla)) << "the icons are drawn from another copy";
    }
}

TEST(IconoTabla, NamesAreInOrderAndUniqueSoThatBisectionFindsEachOne) {
    for (std::size_t i = 1; i < kCantidadDeIconos; ++i) {
        EXPECT_LT(detalle_de_iconos::comparar(kTablaDeIconos[i - 1].nombre, kTablaDeIconos[i].nombre), 0)
            << kTablaDeIconos[i - 1].nombre << " / " << kTablaDeIconos[i].nombre;
    }
    for (const EntradaDeIcono& e : kTablaDeIconos) {
        const auto n = NombreDeIcono::buscar(e.nombre);
        ASSERT_TRUE(n.has_value()) << e.nombre;
        EXPECT_EQ(n->codigo(), e.codigo);
        EXPECT_EQ(n->nombre(), e.nombre);
    }
}

TEST(IconoTabla, TheDesignsSpellingFindsTheSameIconAndUnknownNamesFindNone) {
    struct Caso {
        std::string_view nombre;
        std::optional<char32_t> codigo;
    };
    const Caso casos[] = {
        {"check_circle", 0xE86C}, {"check-circle", 0xE86C},        {"push-pin", 0xF10D},
        {"star", 0xE838},         {"star_border", 0xE83A},         {"", std::nullopt},
        {"Star", std::nullopt},   {"star ", std::nullopt},         {"sta", std::nullopt},
        {"zzz", std::nullopt},    {"check_circlex", std::nullopt},
    };
    for (const Caso& c : casos) {
        const auto n = NombreDeIcono::buscar(c.nombre);
        EXPECT_EQ(n.has_value(), c.codigo.has_value()) << c.nombre;
        if (n && c.codigo) {
            EXPECT_EQ(n->codigo(), *c.codigo) << c.nombre;
        }
    }
    constexpr NombreDeIcono kLiteral("check-circle");
    EXPECT_EQ(kLiteral.codigo(), char32_t(0xE86C));
}

// The bounding box of the pixels painted (alpha above a trace).
QRect tinta(const QImage& imagen) {
    QRect r;
    for (int y = 0; y < imagen.height(); ++y)
        for (int x = 0; x < imagen.width(); ++x)
            if (qAlpha(imagen.pixel(x, y)) > 40) r = r.united(QRect(x, y, 1, 1));
    return r;
}

TEST(IconoDibujo, AGlyphIsCentredInItsBoxAndFillsItAsTheSetDrawsIt) {
    // A round icon is symmetric in the set's 24-unit grid: its ink must sit in the box's middle.
    for (const QSize caja : {QSize(24, 24), QSize(48, 48), QSize(80, 40)}) {
        QImage imagen(caja, QImage::Format_ARGB32);
        imagen.fill(Qt::transparent);
        {
            QPainter p(&imagen);
            pintarIcono(p, "circle", QRectF(QPointF(0, 0), caja), Qt::black);
        }
        const QRect r = tinta(imagen);
        SCOPED_TRACE(caja.width());
        ASSERT_FALSE(r.isNull());
        const double lado = std::min(caja.width(), caja.height());
        EXPECT_NEAR(r.center().x() + 0.5, caja.width() / 2.0, 1.5);
        EXPECT_NEAR(r.center().y() + 0.5, caja.height() / 2.0, 1.5);
        // The filled circle of the set spans 20 of its 24 units.
        EXPECT_NEAR(r.width(), lado * 20 / 24, 2.0);
        EXPECT_NEAR(r.height(), lado * 20 / 24, 2.0);
    }
}

// Paints one glyph over its whole area, in the widget's own font as painters start with.
class LienzoDeIcono final : public QWidget {
public:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        pintarIcono(p, "check", QRectF(rect()), Qt::black);
    }
};

TEST(IconoDibujo, UnTextoTachadoOSubrayadoNoMarcaElGlifo) {
    // A struck-through label (a done subtask's check box) paints its box's tick in the same
    // widget font: the tick must come out as without the decoration.
    auto pintado = [](auto decorar) {
        LienzoDeIcono lienzo;
        lienzo.resize(40, 40);
        QFont f = lienzo.font();
        decorar(f);
        lienzo.setFont(f);
        return lienzo.grab().toImage().convertToFormat(QImage::Format_ARGB32);
    };
    const QImage liso = pintado([](QFont&) {});
    ASSERT_FALSE(tinta(liso).isNull());
    EXPECT_EQ(pintado([](QFont& f) { f.setStrikeOut(true); }), liso);
    EXPECT_EQ(pintado([](QFont& f) { f.setUnderline(true); }), liso);
    EXPECT_EQ(pintado([](QFont& f) { f.setOverline(true); }), liso);
}

// The colour of the most opaque pixel of the icon drawn at 32 px.
QColor colorPintado(const QIcon& i, QIcon::Mode modo = QIcon::Normal) {
    const QImage imagen = i.pixmap(QSize(32, 32), modo).toImage().convertToFormat(QImage::Format_ARGB32);
    QRgb mejor = 0;
    for (int y = 0; y < imagen.height(); ++y)
        for (int x = 0; x < imagen.width(); ++x)
            if (qAlpha(imagen.pixel(x, y)) > qAlpha(mejor)) mejor = imagen.pixel(x, y);
    return QColor::fromRgba(mejor);
}

TEST(IconoDibujo, AnIconTakesTheSlotOfTheThemeItIsShownWithAndFollowsItsChanges) {
    struct Caso {
        const TolvanColors* tema;
        RanuraDeColor ranura;
        QColor esperado;
    };
    const Caso casos[] = {
        {&TolvanColors::light(), RanuraDeColor::texto, TolvanColors::light().texto},
        {&TolvanColors::light(), RanuraDeColor::acento, TolvanColors::light().acento},
        {&TolvanColors::dark(), RanuraDeColor::textoSecundario, TolvanColors::dark().textoSecundario},
        {&TolvanColors::dark(), RanuraDeColor::peligro, TolvanColors::dark().peligro},
        {&TolvanColors::highContrast(), RanuraDeColor::texto, TolvanColors::highContrast().texto},
        {&TolvanColors::highContrast(), RanuraDeColor::sobreAcento, TolvanColors::highContrast().sobreAcento},
    };
    for (const Caso& c : casos) {
        QWidget ventana;
        ventana.setProperty(TolvanColorsX::kPropiedad, QVariant::fromValue(*c.tema));
        QWidget hijo(&ventana);
        const QIcon i = icono("star", c.ranura, &hijo);
        const QColor visto = colorPintado(i);
        EXPECT_EQ(visto.rgb(), c.esperado.rgb()) << c.esperado.name().toStdString();
        EXPECT_EQ(visto.alpha(), 255);
    }

    QWidget ventana;
    ventana.setProperty(TolvanColorsX::kPropiedad, QVariant::fromValue(TolvanColors::light()));
    const QIcon i = icono("push_pin", RanuraDeColor::texto, &ventana);
    EXPECT_EQ(colorPintado(i).rgb(), TolvanColors::light().texto.rgb());
    ventana.setProperty(TolvanColorsX::kPropiedad, QVariant::fromValue(TolvanColors::dark()));
    EXPECT_EQ(colorPintado(i).rgb(), TolvanColors::dark().texto.rgb()) << "the icon kept the old theme";
    EXPECT_LT(colorPintado(i, QIcon::Disabled).alpha(), 110) << "a disabled icon looks enabled";
}

TEST(IconoDibujo, APixmapAskedForAgainIsTheOneDrawnBeforeUntilItsSizeModeOrColourChange) {
    QWidget ventana;
    ventana.setProperty(TolvanColorsX::kPropiedad, QVariant::fromValue(TolvanColors::light()));
    const QIcon i = icono("search", RanuraDeColor::texto, &ventana);
    const qint64 primero = i.pixmap(QSize(24, 24)).cacheKey();
    EXPECT_EQ(i.pixmap(QSize(24, 24)).cacheKey(), primero) << "the same icon was drawn again";
    EXPECT_NE(i.pixmap(QSize(32, 32)).cacheKey(), primero);
    EXPECT_NE(i.pixmap(QSize(24, 24), QIcon::Disabled).cacheKey(), primero);
    EXPECT_EQ(i.pixmap(QSize(24, 24)).cacheKey(), primero) << "a few sizes and modes are kept at once";

    ventana.setProperty(TolvanColorsX::kPropiedad, QVariant::fromValue(TolvanColors::dark()));
    const QPixmap oscuro = i.pixmap(QSize(24, 24));
    EXPECT_NE(oscuro.cacheKey(), primero) << "a theme change kept the old colour's pixmap";
    EXPECT_EQ(colorPintado(i).rgb(), TolvanColors::dark().texto.rgb());
}

TEST(IconoDibujo, OnlyIconsOfTheSetReportTheirName) {
    const auto n = nombreDeIcono(icono("archive", Qt::red));
    ASSERT_TRUE(n.has_value());
    EXPECT_EQ(n->nombre(), "archive");
    EXPECT_EQ(colorPintado(icono("archive", Qt::red)).rgb(), QColor(Qt::red).rgb());

    QPixmap cuadro(16, 16);
    cuadro.fill(Qt::red);
    EXPECT_FALSE(nombreDeIcono(QIcon(cuadro)).has_value());
    EXPECT_FALSE(nombreDeIcono(QIcon()).has_value());
}

}  // namespace
}  // namespace tolvan::test
