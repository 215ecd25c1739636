#include "core/ui/vistas/empty_state.h"

#include "core/ui/iconos/icono.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/tolvan_colors.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLayoutItem>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

namespace tolvan {
namespace {

// The icon in a 72 × 72 circle of the accent at 12 %.
class IconoEnCirculo : public QWidget {
public:
    IconoEnCirculo(QString icono, const EmptyState::Datos& datos, QWidget* parent)
        : QWidget(parent), icono_(std::move(icono)) {
        setFixedSize(72, 72);
        if (datos.vistaDeIcono) {
            if (QWidget* vista = datos.vistaDeIcono(this, 34, TolvanColorsX::colors(parent).acento)) {
                vista->setGeometry((72 - 34) / 2, (72 - 34) / 2, 34, 34);
                icono_.clear();
            }
        }
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const TolvanColors c = TolvanColorsX::colors(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor fondo = c.acento;
        fondo.setAlphaF(0.12);
        p.setPen(Qt::NoPen);
        p.setBrush(fondo);
        p.drawEllipse(rect());
        const QByteArray nombre = icono_.toLatin1();
        if (const auto n = NombreDeIcono::buscar(std::string_view(nombre.constData(), std::size_t(nombre.size()))))
            pintarIcono(p, *n, QRectF((72 - 34) / 2.0, (72 - 34) / 2.0, 34, 34), c.acento);
    }

private:
    QString icono_;
};

QLabel* etiqueta(const QString& texto, int px, int peso, bool secundaria, Qt::Alignment alineacion, QWidget* padre) {
    auto* l = new QLabel(texto, padre);
    QFont f = l->font();
    f.setPixelSize(px);
    f.setWeight(static_cast<QFont::Weight>(peso));
    l->setFont(f);
    l->setWordWrap(true);
    l->setAlignment(alineacion);
    if (secundaria) l->setProperty("estilo", QStringLiteral("secundario"));
    return l;
}

}  // namespace

EmptyState::EmptyState(Datos datos, QWidget* parent) : QWidget(parent), datos_(std::move(datos)) {
    setObjectName(QStringLiteral("empty-state"));
    construir();
}

void EmptyState::setDatos(Datos datos) {
    datos_ = std::move(datos);
    construir();
}

void EmptyState::construir() {
    // Built again from nothing: the old items and their layouts go.
    qDeleteAll(findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly));
    delete layout();
    // The items stand in a column at most 360 wide, centred in the area (the compact form
    // starts at the left edge).
    auto* exterior = new QVBoxLayout(this);
    auto* contenido = new QWidget(this);
    contenido->setMaximumWidth(datos_.compacto ? QWIDGETSIZE_MAX : 360);
    auto* columna = new QVBoxLayout(contenido);
    columna->setContentsMargins(0, 0, 0, 0);
    columna->setSpacing(0);
    const Qt::Alignment alineacion = datos_.compacto ? Qt::AlignLeft : Qt::AlignHCenter;
    if (datos_.compacto) {
        exterior->setContentsMargins(16, 12, 16, 12);
        exterior->addWidget(contenido);
        exterior->addStretch(1);
    } else {
        exterior->setContentsMargins(24, 24, 24, 24);
        contenido->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        auto* fila = new QHBoxLayout;
        fila->addStretch(0);
        fila->addWidget(contenido, 1);
        fila->addStretch(0);
        exterior->addStretch(1);
        exterior->addLayout(fila);
        exterior->addStretch(1);
        if (!datos_.icono.isEmpty() || datos_.vistaDeIcono) {
            columna->addWidget(new IconoEnCirculo(datos_.icono, datos_, contenido), 0, Qt::AlignHCenter);
            columna->addSpacing(16);
        }
    }
    auto* titulo = etiqueta(datos_.titulo, datos_.compacto ? 13 : 17, datos_.compacto ? 600 : 700, datos_.compacto,
                            alineacion, contenido);
    titulo->setObjectName(QStringLiteral("empty-state.titulo"));
    columna->addWidget(titulo);
    if (!datos_.mensaje.isEmpty()) {
        columna->addSpacing(datos_.compacto ? 2 : 8);
        auto* mensaje = etiqueta(datos_.mensaje, datos_.compacto ? 12 : 13, 400, true, alineacion, contenido);
        mensaje->setObjectName(QStringLiteral("empty-state.mensaje"));
        columna->addWidget(mensaje);
    }
    if (datos_.primaria.valida()) {
        columna->addSpacing(datos_.compacto ? 4 : 20);
        auto* boton = new QPushButton(datos_.primaria.etiqueta, contenido);
        boton->setObjectName(QStringLiteral("empty-state.accion"));
        const QByteArray nombre = datos_.primaria.icono.toLatin1();
        const NombreDeIcono glifo =
            NombreDeIcono::buscar(std::string_view(nombre.constData(), std::size_t(nombre.size())))
                .value_or(NombreDeIcono("add"));
        boton->setIcon(icono(glifo, datos_.compacto ? RanuraDeColor::acento : RanuraDeColor::sobreAcento, boton));
        boton->setIconSize(QSize(18, 18));
        boton->setAccessibleName(datos_.primaria.etiqueta);
        boton->setProperty("estilo", datos_.compacto ? QStringLiteral("texto") : QStringLiteral("relleno"));
        boton->setMinimumHeight(44);
        connect(boton, &QPushButton::clicked, this, [f = datos_.primaria.alElegir] { f(); });
        columna->addWidget(boton, 0, alineacion);
    }
    if (!datos_.compacto && datos_.secundaria.valida()) {
        columna->addSpacing(4);
        auto* boton = new QPushButton(datos_.secundaria.etiqueta, contenido);
        boton->setObjectName(QStringLiteral("empty-state.secundaria"));
        boton->setAccessibleName(datos_.secundaria.etiqueta);
        boton->setProperty("estilo", QStringLiteral("texto"));
        boton->setMinimumHeight(44);
        connect(boton, &QPushButton::clicked, this, [f = datos_.secundaria.alElegir] { f(); });
        columna->addWidget(boton, 0, alineacion);
    }
}

InsigniaDeNoLeidos::InsigniaDeNoLeidos(QString icono, QWidget* parent) : QWidget(parent), icono_(std::move(icono)) {}

void InsigniaDeNoLeidos::setCantidad(int cantidad) {
    if (cantidad == cantidad_) return;
    cantidad_ = cantidad;
    update();
}

QString InsigniaDeNoLeidos::textoDe(int cantidad) {
    if (cantidad < 1) return {};
    return cantidad >= 100 ? QStringLiteral("99+") : QString::number(cantidad);
}

void InsigniaDeNoLeidos::setColorDelAnillo(std::optional<QColor> color) {
    if (color == anillo_) return;
    anillo_ = color;
    update();
}

QFont InsigniaDeNoLeidos::fuenteDeLaCuenta() const {
    QFont chica = font();
    chica.setPixelSize(11);
    chica.setBold(true);
    return chica;
}

QRectF InsigniaDeNoLeidos::cajaDeLaCuenta() const {
    const QString texto = textoDe(cantidad_);
    if (texto.isEmpty()) return {};
    // Over the top right of the 24 px icon at (0, 8).
    const int ancho = std::max(22, QFontMetrics(fuenteDeLaCuenta()).horizontalAdvance(texto) + 12);
    return QRectF(15, 0, ancho, 22);
}

void InsigniaDeNoLeidos::paintEvent(QPaintEvent*) {
    const TolvanColors c = TolvanColorsX::colors(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QFont f = font();
    f.setPixelSize(20);
    p.setFont(f);
    p.setPen(c.texto);
    const QRect icono(0, 8, 24, 24);
    const QByteArray nombre = icono_.toLatin1();
    if (const auto n = NombreDeIcono::buscar(std::string_view(nombre.constData(), std::size_t(nombre.size()))))
        pintarIcono(p, *n, icono, p.pen().color());
    const QString texto = textoDe(cantidad_);
    if (texto.isEmpty()) return;
    p.setFont(fuenteDeLaCuenta());
    const QRectF insignia = cajaDeLaCuenta();
    p.setPen(QPen(anillo_.value_or(c.superficie), 2));
    p.setBrush(c.acento);
    p.drawRoundedRect(insignia, 11, 11);
    p.setPen(c.sobreAcento);
    p.drawText(insignia, Qt::AlignCenter, texto);
}

}  // namespace tolvan
