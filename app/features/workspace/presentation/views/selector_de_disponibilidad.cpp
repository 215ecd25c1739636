#include "features/workspace/presentation/views/selector_de_disponibilidad.h"

#include "features/workspace/presentation/controllers/secciones/mobile_workspace_controller.h"

#include "core/ui/menus/menu_adaptativo.h"
#include "core/ui/theme/tolvan_colors.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QVBoxLayout>

namespace tolvan {

std::vector<FilaDeDisponibilidad> filasDeDisponibilidad(const std::vector<AvailabilityOption>& opciones,
                                                        const std::optional<AvailabilityOption>& mostrada,
                                                        const QColor& sinColor) {
    std::vector<FilaDeDisponibilidad> filas;
    filas.reserve(opciones.size());
    for (const AvailabilityOption& o : opciones) {
        const std::optional<uint32_t> argb = o.argb();
        filas.push_back({o.id, o.name, argb ? QColor::fromRgba(*argb) : sinColor, mostrada && mostrada->id == o.id});
    }
    return filas;
}

namespace {

// One option: its dot, its name and, on the current one, a tick.
class FilaDeEstado : public QAbstractButton {
public:
    FilaDeEstado(FilaDeDisponibilidad fila, QWidget* parent) : QAbstractButton(parent), fila_(std::move(fila)) {
        setObjectName(QStringLiteral("estado-") + fila_.id);
        setAccessibleName(fila_.actual ? fila_.nombre + QStringLiteral(", elegido") : fila_.nombre);
        setCursor(Qt::PointingHandCursor);
        setMinimumHeight(48);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

    QSize sizeHint() const override { return {320, 48}; }

protected:
    void paintEvent(QPaintEvent*) override {
        const TolvanColors c = TolvanColorsX::colors(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if ((underMouse() || hasFocus()) && isEnabled()) p.fillRect(rect(), c.superficieAlta);
        if (!isEnabled()) p.setOpacity(0.5);
        const double cy = height() / 2.0;
        p.setPen(Qt::NoPen);
        p.setBrush(c.legible(fila_.color));
        p.drawEllipse(QPointF(26, cy), 6, 6);
        QFont f = font();
        f.setPixelSize(15);
        p.setFont(f);
        p.setPen(c.texto);
        const int derecha = fila_.actual ? 48 : 20;
        const QRect texto(44, 0, width() - 44 - derecha, height());
        p.drawText(texto, Qt::AlignVCenter | Qt::AlignLeft,
                   QFontMetrics(f).elidedText(fila_.nombre, Qt::ElideRight, texto.width()));
        if (fila_.actual) {
            QPen pen(c.acento, 2.2);
            pen.setCapStyle(Qt::RoundCap);
            pen.setJoinStyle(Qt::RoundJoin);
            p.setPen(pen);
            p.setBrush(Qt::NoBrush);
            const double x = width() - 34;
            const QPointF puntos[] = {{x, cy}, {x + 5, cy + 5}, {x + 14, cy - 5}};
            p.drawPolyline(puntos, 3);
        }
    }

private:
    FilaDeDisponibilidad fila_;
};

}  // namespace

SelectorDeDisponibilidad::SelectorDeDisponibilidad(MobileWorkspaceController& controller, QWidget* parent)
    : QWidget(parent), controller_(controller) {
    setObjectName(QStringLiteral("selector-de-estado"));
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 8, 0, 12);
    v->setSpacing(0);
    auto* titulo = new QLabel(QStringLiteral("Mi estado"), this);
    QFont f = titulo->font();
    f.setPixelSize(17);
    f.setWeight(QFont::Bold);
    titulo->setFont(f);
    titulo->setContentsMargins(20, 8, 20, 8);
    v->addWidget(titulo);
    filas_ = new QVBoxLayout;
    filas_->setSpacing(0);
    v->addLayout(filas_);
    connect(&controller_, &MobileWorkspaceController::cambiado, this, &SelectorDeDisponibilidad::reconstruir);
    reconstruir();
}

void SelectorDeDisponibilidad::reconstruir() {
    // A row may be the one whose click is being handled: it goes on the next turn.
    while (QLayoutItem* item = filas_->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            w->setObjectName(QString());
            w->deleteLater();
        }
        delete item;
    }
    const TolvanColors c = TolvanColorsX::colors(this);
    const std::optional<AvailabilityPerson> yo = controller_.me();
    std::optional<AvailabilityOption> mostrada;
    if (yo) mostrada = controller_.shown(*yo);
    const bool guardando = controller_.saving();
    for (FilaDeDisponibilidad& fila : filasDeDisponibilidad(controller_.options(), mostrada, c.textoSecundario)) {
        const QString id = fila.id;
        auto* boton = new FilaDeEstado(std::move(fila), this);
        boton->setEnabled(!guardando);
        connect(boton, &QAbstractButton::clicked, this, [this, id] { elegir(id); });
        filas_->addWidget(boton);
    }
    if (guardando) {
        auto* barra = new QProgressBar(this);
        barra->setObjectName(QStringLiteral("estado-guardando"));
        barra->setRange(0, 0);
        barra->setTextVisible(false);
        barra->setFixedHeight(3);
        filas_->addWidget(barra);
    }
    if (const std::optional<QString>& error = controller_.error()) {
        auto* texto = new QLabel(*error, this);
        texto->setObjectName(QStringLiteral("estado-error"));
        texto->setWordWrap(true);
        texto->setContentsMargins(20, 8, 20, 0);
        texto->setStyleSheet(QStringLiteral("color: %1;").arg(c.peligro.name()));
        filas_->addWidget(texto);
    }
}

QCoro::Task<void> SelectorDeDisponibilidad::elegir(QString id) {
    if (controller_.saving()) co_return;
    QPointer<SelectorDeDisponibilidad> yo(this);
    auto guardado = controller_.selectAvailability(id);
    const bool ok = co_await guardado;
    if (ok && yo) Q_EMIT yo->elegida();
}

QCoro::Task<void> showAvailabilityPicker(QWidget* ancla, MobileWorkspaceController& controller) {
    if (controller.options().empty()) controller.refresh();
    OpcionesDeMenuAdaptativo opciones;
    opciones.ancla = ancla;
    opciones.showDragHandle = true;
    MobileWorkspaceController* c = &controller;
    auto contenido = [c](QWidget* tarjeta) -> QWidget* {
        auto* selector = new SelectorDeDisponibilidad(*c, tarjeta);
        QObject::connect(selector, &SelectorDeDisponibilidad::elegida, selector, [selector] {
            if (CapaModal* capa = CapaModal::de(selector)) capa->cerrar(true);
        });
        return selector;
    };
    auto espera = mostrarMenuAdaptativo(ancla, contenido, 380, std::move(opciones));
    co_await espera;
}

}  // namespace tolvan
