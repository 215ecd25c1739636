#include "core/ui/vistas/empty_state.h"

#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/tolvan_colors.h"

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
    IconoEnCirculo(QString icono, QWidget* parent) : QWidget(parent), icono_(std::move(icono)) { setFixedSize(72, 72); }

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
        QFont f = font();
        f.setPixelSize(34);
        p.setFont(f);
        p.setPen(c.acento);
        p.drawText(rect(), Qt::AlignCenter, icono_);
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
    if (auto* viejo = layout()) {
        while (QLayoutItem* item = viejo->takeAt(0)) {
            delete item->widget();
            delete item;
        }
        delete viejo;
    }
    auto* columna = new QVBoxLayout(this);
    columna->setSpacing(0);
    const Qt::Alignment alineacion = datos_.compacto ? Qt::AlignLeft : Qt::AlignHCenter;
    if (datos_.compacto) {
        columna->setContentsMargins(16, 12, 16, 12);
    } else {
        columna->setContentsMargins(24, 24, 24, 24);
        columna->addStretch(1);
        if (!datos_.icono.isEmpty()) {
            columna->addWidget(new IconoEnCirculo(datos_.icono, this), 0, Qt::AlignHCenter);
            columna->addSpacing(16);
        }
    }
    auto* titulo = etiqueta(datos_.titulo, datos_.compacto ? 13 : 17, datos_.compacto ? 600 : 700, datos_.compacto,
                            alineacion, this);
    titulo->setObjectName(QStringLiteral("empty-state.titulo"));
    titulo->setMaximumWidth(360);
    columna->addWidget(titulo, 0, alineacion);
    if (!datos_.mensaje.isEmpty()) {
        columna->addSpacing(datos_.compacto ? 2 : 8);
        auto* mensaje = etiqueta(datos_.mensaje, datos_.compacto ? 12 : 13, 400, true, alineacion, this);
        mensaje->setObjectName(QStringLiteral("empty-state.mensaje"));
        mensaje->setMaximumWidth(360);
        columna->addWidget(mensaje, 0, alineacion);
    }
    if (datos_.primaria.valida()) {
        columna->addSpacing(datos_.compacto ? 4 : 20);
        auto* boton = new QPushButton(QStringLiteral("+  ") + datos_.primaria.etiqueta, this);
        boton->setObjectName(QStringLiteral("empty-state.accion"));
        boton->setAccessibleName(datos_.primaria.etiqueta);
        boton->setProperty("estilo", datos_.compacto ? QStringLiteral("texto") : QStringLiteral("relleno"));
        boton->setMinimumHeight(44);
        connect(boton, &QPushButton::clicked, this, [f = datos_.primaria.alElegir] { f(); });
        columna->addWidget(boton, 0, alineacion);
    }
    if (!datos_.compacto && datos_.secundaria.valida()) {
        columna->addSpacing(4);
        auto* boton = new QPushButton(datos_.secundaria.etiqueta, this);
        boton->setObjectName(QStringLiteral("empty-state.secundaria"));
        boton->setAccessibleName(datos_.secundaria.etiqueta);
        boton->setProperty("estilo", QStringLiteral("texto"));
        boton->setMinimumHeight(44);
        connect(boton, &QPushButton::clicked, this, [f = datos_.secundaria.alElegir] { f(); });
        columna->addWidget(boton, 0, alineacion);
    }
    columna->addStretch(datos_.compacto ? 0 : 1);
    if (datos_.compacto) columna->addStretch(1);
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

void InsigniaDeNoLeidos::paintEvent(QPaintEvent*) {
    const TolvanColors c = TolvanColorsX::colors(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QFont f = font();
    f.setPixelSize(20);
    p.setFont(f);
    p.setPen(c.texto);
    const QRect icono(0, 8, 24, 24);
    p.drawText(icono, Qt::AlignCenter, icono_);
    const QString texto = textoDe(cantidad_);
    if (texto.isEmpty()) return;
    QFont chica = font();
    chica.setPixelSize(11);
    chica.setBold(true);
    p.setFont(chica);
    const int ancho = std::max(22, QFontMetrics(chica).horizontalAdvance(texto) + 12);
    const QRectF insignia(icono.left() + 15, icono.top() - 11 + 3, ancho, 22);
    p.setPen(QPen(c.superficie, 2));
    p.setBrush(c.acento);
    p.drawRoundedRect(insignia, 11, 11);
    p.setPen(c.sobreAcento);
    p.drawText(insignia, Qt::AlignCenter, texto);
}

}  // namespace tolvan
