#include "features/workspace/presentation/widgets/panel_del_chat/menu_de_adjuntar.h"

#include "core/ui/colores/colores_de_autor.h"
#include "core/ui/menus/menu_adaptativo.h"
#include "features/workspace/presentation/widgets/contenido/iconos_de_contenido.h"

#include <QAbstractButton>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

namespace tolvan {

std::vector<OpcionDeAdjuntar> opcionesDeAdjuntar() {
    return {OpcionDeAdjuntar::documento,   OpcionDeAdjuntar::fotosYVideos, OpcionDeAdjuntar::audio,
            OpcionDeAdjuntar::contacto,    OpcionDeAdjuntar::encuesta,     OpcionDeAdjuntar::evento,
            OpcionDeAdjuntar::nuevoSticker};
}

QString etiquetaDe(OpcionDeAdjuntar opcion) {
    switch (opcion) {
        case OpcionDeAdjuntar::documento:
            return QStringLiteral("Documento");
        case OpcionDeAdjuntar::fotosYVideos:
            return QStringLiteral("Fotos y videos");
        case OpcionDeAdjuntar::audio:
            return QStringLiteral("Audio");
        case OpcionDeAdjuntar::contacto:
            return QStringLiteral("Contacto");
        case OpcionDeAdjuntar::encuesta:
            return QStringLiteral("Encuesta");
        case OpcionDeAdjuntar::evento:
            return QStringLiteral("Evento");
        case OpcionDeAdjuntar::nuevoSticker:
            return QStringLiteral("Nuevo sticker");
    }
    return {};
}

QString nombreDe(OpcionDeAdjuntar opcion) {
    switch (opcion) {
        case OpcionDeAdjuntar::documento:
            return QStringLiteral("documento");
        case OpcionDeAdjuntar::fotosYVideos:
            return QStringLiteral("fotosYVideos");
        case OpcionDeAdjuntar::audio:
            return QStringLiteral("audio");
        case OpcionDeAdjuntar::contacto:
            return QStringLiteral("contacto");
        case OpcionDeAdjuntar::encuesta:
            return QStringLiteral("encuesta");
        case OpcionDeAdjuntar::evento:
            return QStringLiteral("evento");
        case OpcionDeAdjuntar::nuevoSticker:
            return QStringLiteral("nuevoSticker");
    }
    return {};
}

QString claveDe(OpcionDeAdjuntar opcion) { return QStringLiteral("adjuntar-") + nombreDe(opcion); }

QColor colorDe(OpcionDeAdjuntar opcion, const TolvanColors& c) {
    switch (opcion) {
        case OpcionDeAdjuntar::documento:
            return ColoresDeAdjuntar::adjuntarDocumento(c);
        case OpcionDeAdjuntar::fotosYVideos:
            return ColoresDeAdjuntar::adjuntarFotos(c);
        case OpcionDeAdjuntar::audio:
            return ColoresDeAdjuntar::adjuntarAudio(c);
        case OpcionDeAdjuntar::contacto:
            return ColoresDeAdjuntar::adjuntarContacto(c);
        case OpcionDeAdjuntar::encuesta:
            return ColoresDeAdjuntar::adjuntarEncuesta(c);
        case OpcionDeAdjuntar::evento:
            return ColoresDeAdjuntar::adjuntarEvento(c);
        case OpcionDeAdjuntar::nuevoSticker:
            return ColoresDeAdjuntar::adjuntarSticker(c);
    }
    return c.texto;
}

QPainterPath contornoDeHoja() {
    QPainterPath hoja;
    hoja.moveTo(6, 2.5);
    hoja.lineTo(14, 2.5);
    hoja.lineTo(19, 7.5);
    hoja.lineTo(19, 21.5);
    hoja.lineTo(6, 21.5);
    hoja.closeSubpath();
    return hoja;
}

void pintarIconoDeAdjuntar(QPainter& p, OpcionDeAdjuntar opcion, const QRectF& cuadro, const QColor& color) {
    if (opcion == OpcionDeAdjuntar::evento) {
        pintarIconoDeContenido(p, IconoDeContenido::calendario, cuadro, color);
        return;
    }
    if (opcion == OpcionDeAdjuntar::nuevoSticker) {
        pintarIconoDeContenido(p, IconoDeContenido::sumarReaccion, cuadro, color);
        return;
    }
    // Line icons in a 24 × 24 design box.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(cuadro.topLeft());
    p.scale(cuadro.width() / 24.0, cuadro.height() / 24.0);
    p.setPen(QPen(color, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    switch (opcion) {
        case OpcionDeAdjuntar::documento:
            p.drawPath(contornoDeHoja());
            p.drawPolyline(QPolygonF({QPointF(14, 2.5), QPointF(14, 7.5), QPointF(19, 7.5)}));
            p.drawLine(QPointF(9, 13), QPointF(16, 13));
            p.drawLine(QPointF(9, 17), QPointF(16, 17));
            break;
        case OpcionDeAdjuntar::fotosYVideos:
            p.drawRoundedRect(QRectF(6, 2.5, 15.5, 15.5), 2, 2);
            p.drawPolyline(QPolygonF({QPointF(2.5, 6), QPointF(2.5, 21.5), QPointF(18, 21.5)}));
            p.drawPolyline(
                QPolygonF({QPointF(8, 15), QPointF(12, 10.5), QPointF(15, 13.5), QPointF(17, 11.5), QPointF(20, 15)}));
            p.drawEllipse(QPointF(16.5, 7), 1.2, 1.2);
            break;
        case OpcionDeAdjuntar::audio:
            p.drawArc(QRectF(4, 4, 16, 16), 0, 180 * 16);
            p.drawRoundedRect(QRectF(3.5, 12.5, 4, 8), 1.5, 1.5);
            p.drawRoundedRect(QRectF(16.5, 12.5, 4, 8), 1.5, 1.5);
            break;
        case OpcionDeAdjuntar::contacto:
            p.drawEllipse(QRectF(8, 3, 8, 8));
            p.drawArc(QRectF(4, 13, 16, 14), 0, 180 * 16);
            break;
        case OpcionDeAdjuntar::encuesta:
            p.drawRoundedRect(QRectF(3, 3, 18, 18), 2.5, 2.5);
            p.drawLine(QPointF(8, 16.5), QPointF(8, 11));
            p.drawLine(QPointF(12, 16.5), QPointF(12, 7.5));
            p.drawLine(QPointF(16, 16.5), QPointF(16, 13));
            break;
        default:
            break;
    }
    p.restore();
}

namespace {

// One row: the 24 px icon in the kind's colour, 16 px, the label; at least 48 tall.
class FilaDeAdjuntar : public QAbstractButton {
public:
    FilaDeAdjuntar(OpcionDeAdjuntar opcion, QWidget* parent) : QAbstractButton(parent), opcion_(opcion) {
        setObjectName(claveDe(opcion));
        setText(etiquetaDe(opcion));
        setAccessibleName(etiquetaDe(opcion));
        setMinimumHeight(48);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        QFont f = font();
        f.setPixelSize(15);
        setFont(f);
    }
    QSize sizeHint() const override { return {MenuDeAdjuntar::kAncho, 48}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const TolvanColors c = TolvanColorsX::colors(this);
        if (underMouse() || hasFocus() || isDown()) p.fillRect(rect(), c.superficieAlta);
        const double y = (height() - 24) / 2.0;
        pintarIconoDeAdjuntar(p, opcion_, QRectF(16, y, 24, 24), colorDe(opcion_, c));
        p.setPen(c.texto);
        p.setFont(font());
        p.drawText(QRectF(56, 0, width() - 72, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
    }
    void enterEvent(QEnterEvent* e) override {
        QAbstractButton::enterEvent(e);
        update();
    }
    void leaveEvent(QEvent* e) override {
        QAbstractButton::leaveEvent(e);
        update();
    }

private:
    OpcionDeAdjuntar opcion_;
};

}  // namespace

MenuDeAdjuntar::MenuDeAdjuntar(std::vector<OpcionDeAdjuntar> opciones, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("menu-de-adjuntar"));
    setAccessibleName(QStringLiteral("Adjuntar"));
    auto* externo = new QVBoxLayout(this);
    externo->setContentsMargins(0, 0, 0, 0);
    auto* desplazador = new QScrollArea(this);
    desplazador->setFrameShape(QFrame::NoFrame);
    desplazador->setWidgetResizable(true);
    desplazador->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    desplazador->setStyleSheet(
        QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget {background: transparent;}"));
    desplazador->viewport()->setAutoFillBackground(false);
    auto* lista = new QWidget(desplazador);
    lista->setAutoFillBackground(false);
    auto* columna = new QVBoxLayout(lista);
    columna->setContentsMargins(0, 8, 0, 8);
    columna->setSpacing(0);
    for (OpcionDeAdjuntar o : opciones) {
        auto* fila = new FilaDeAdjuntar(o, lista);
        connect(fila, &QAbstractButton::clicked, this, [this, o] { Q_EMIT elegida(o); });
        columna->addWidget(fila);
    }
    desplazador->setWidget(lista);
    externo->addWidget(desplazador);
    setMinimumHeight(std::min(static_cast<int>(opciones.size()) * 48 + 16, 7 * 48 + 16));
}

QStringList MenuDeAdjuntar::claves() const {
    QStringList r;
    for (const QAbstractButton* b : findChildren<QAbstractButton*>()) r << b->objectName();
    return r;
}

QCoro::Task<std::optional<OpcionDeAdjuntar>> mostrarMenuDeAdjuntar(QWidget* contexto, QWidget* ancla,
                                                                   std::vector<OpcionDeAdjuntar> opciones) {
    OpcionesDeMenuAdaptativo o;
    o.ancla = ancla;
    o.anclarSiempre = true;
    auto constructor = [opciones](QWidget* tarjeta) -> QWidget* {
        auto* menu = new MenuDeAdjuntar(opciones, tarjeta);
        QObject::connect(menu, &MenuDeAdjuntar::elegida, menu, [menu](OpcionDeAdjuntar elegida) {
            if (CapaModal* capa = CapaModal::de(menu)) capa->cerrar(QVariant::fromValue(elegida));
        });
        return menu;
    };
    auto menu = mostrarMenuAdaptativo(contexto, constructor, MenuDeAdjuntar::kAncho, o);
    const QVariant valor = co_await menu;
    if (!valor.canConvert<OpcionDeAdjuntar>() || !valor.isValid()) co_return std::nullopt;
    co_return valor.value<OpcionDeAdjuntar>();
}

}  // namespace tolvan
