/*
 * Builds an alert's widgets and turns a button press into the value a coroutine waits for.
 * mostrarAlerta opens a CapaModal whose callback runs contenidoDeAlerta, which stacks the optional
 * title, the optional message and the buttons. A clicked button looks up the layer around it and
 * closes it with the value it carries, and that ends the wait on resultado(). The buttons sit in
 * AccionesDeAlerta, which chooses a row or a column from its width and reports its height to
 * match.
 */
#include "core/ui/dialogos/contenido_de_alerta.h"

#include "core/ui/menus/capa_modal.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/tolvan_colors.h"

#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace tolvan {

namespace {

// The alert's buttons at its end: in one row while they fit its width, else one above the
// other, each at the end, as a dialog's actions do when they overflow. It places them itself
// (no layout), so that its height for a width is its own.
class AccionesDeAlerta final : public QWidget {
public:
    explicit AccionesDeAlerta(QWidget* parent) : QWidget(parent) {
        QSizePolicy politica(QSizePolicy::Preferred, QSizePolicy::Preferred);
        politica.setHeightForWidth(true);
        setSizePolicy(politica);
    }
    void agregar(QPushButton* boton) {
        boton->setParent(this);
        // setParent() leaves a widget hidden, so it has to be shown again under its new parent.
        boton->show();
        botones_.push_back(boton);
        updateGeometry();
    }
    // Makes the enclosing layout ask heightForWidth(), so that a narrow card leaves room for the
    // column and not just for the single row of sizeHint().
    bool hasHeightForWidth() const override { return true; }
    // Two buttons 90 and 120 wide and 44 high need 90 + 120 + 8 = 218 for a row: at 218 the height
    // is 44, at 200 it is 44 + 44 + 8 = 96.
    int heightForWidth(int ancho) const override { return anchoEnFila() <= ancho ? altoEnFila() : altoEnColumna(); }
    QSize sizeHint() const override { return {anchoEnFila(), altoEnFila()}; }
    // The minimum width is that of the widest button, not of the row; otherwise the layout could
    // not shrink this widget far enough to stack them.
    QSize minimumSizeHint() const override {
        int ancho = 0;
        for (const QPushButton* b : botones_) ancho = std::max(ancho, b->sizeHint().width());
        return {ancho, altoEnFila()};
    }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        colocar();
    }

private:
    static constexpr int kEspacio = 8;
    int anchoEnFila() const {
        int ancho = 0;
        for (const QPushButton* b : botones_) ancho += b->sizeHint().width();
        // With no buttons the gap count would be -1 and the width negative, hence the floor at
        // zero.
        return ancho + kEspacio * std::max(0, static_cast<int>(botones_.size()) - 1);
    }
    int altoEnFila() const {
        int alto = 0;
        for (const QPushButton* b : botones_) alto = std::max(alto, b->sizeHint().height());
        return alto;
    }
    int altoEnColumna() const {
        int alto = 0;
        for (const QPushButton* b : botones_) alto += b->sizeHint().height();
        return alto + kEspacio * std::max(0, static_cast<int>(botones_.size()) - 1);
    }
    void colocar() {
        // Has to stay the same test as in heightForWidth(), or the buttons would be placed in one
        // arrangement and given the height of the other.
        const bool enColumna = anchoEnFila() > width();
        if (enColumna) {
            int y = 0;
            for (QPushButton* b : botones_) {
                const QSize s = b->sizeHint();
                // A button wider than the widget is narrowed to it, so its left edge never goes
                // below zero.
                const int w = std::min(s.width(), width());
                b->setGeometry(width() - w, y, w, s.height());
                y += s.height() + kEspacio;
            }
        } else {
            int x = width();
            const int alto = altoEnFila();
            // Placed from the right edge backwards, so the last button added ends there. In a
            // width of 300, buttons of 90 and 120 land at x = 82 and x = 180.
            for (auto it = botones_.rbegin(); it != botones_.rend(); ++it) {
                const QSize s = (*it)->sizeHint();
                x -= s.width();
                (*it)->setGeometry(x, (alto - s.height()) / 2, s.width(), s.height());
                x -= kEspacio;
            }
        }
        // A change of arrangement changes the height the dialog has to give.
        if (enColumna != enColumna_) {
            enColumna_ = enColumna;
            updateGeometry();
        }
    }

    std::vector<QPushButton*> botones_;
    bool enColumna_ = false;
};

}  // namespace

void colorearBoton(QPushButton* boton, const QColor& color, bool relleno) {
    if (relleno) {
        // HexArgb keeps the colour's alpha, which the default form of name() drops.
        boton->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; }")
                                 .arg(color.name(QColor::HexArgb), TolvanColors::inkOn(color).name(QColor::HexArgb)));
    } else {
        boton->setStyleSheet(QStringLiteral("QPushButton { color: %1; }").arg(color.name(QColor::HexArgb)));
    }
}

QCoro::Task<QVariant> mostrarAlerta(QWidget* contexto, QString clave, QString titulo, QString mensaje,
                                    std::vector<BotonDeAlerta> botones) {
    CapaModal::Opciones o;
    o.clave = std::move(clave);
    o.ancho = 400;
    auto constructor = [titulo, mensaje, botones](QWidget* tarjeta) {
        return contenidoDeAlerta(tarjeta, titulo, mensaje, botones);
    };
    CapaModal* capa = CapaModal::abrir(contexto, std::move(o), constructor);
    auto espera = capa->resultado();
    const QVariant valor = co_await espera;
    co_return valor;
}

QWidget* contenidoDeAlerta(QWidget* tarjeta, const QString& titulo, const QString& mensaje,
                           const std::vector<BotonDeAlerta>& botones) {
    auto* cuerpo = new QWidget(tarjeta);
    auto* v = new QVBoxLayout(cuerpo);
    v->setContentsMargins(24, 24, 24, 16);
    v->setSpacing(12);
    if (!titulo.isEmpty()) {
        auto* t = new QLabel(titulo, cuerpo);
        t->setObjectName(QStringLiteral("alerta-titulo"));
        t->setFont(AppTheme::fuente(EstiloDeTexto::titleLarge, t->font()));
        t->setWordWrap(true);
        v->addWidget(t);
    }
    if (!mensaje.isEmpty()) {
        auto* m = new QLabel(mensaje, cuerpo);
        m->setObjectName(QStringLiteral("alerta-mensaje"));
        m->setProperty("estilo", QStringLiteral("secundario"));
        m->setWordWrap(true);
        v->addWidget(m);
    }
    v->addSpacing(4);
    auto* acciones = new AccionesDeAlerta(cuerpo);
    QPushButton* conFoco = nullptr;
    for (const BotonDeAlerta& b : botones) {
        auto* boton = new QPushButton(b.texto, cuerpo);
        boton->setObjectName(b.clave);
        boton->setAccessibleName(b.texto);
        boton->setProperty("estilo", b.relleno ? QStringLiteral("relleno") : QStringLiteral("texto"));
        boton->setMinimumHeight(44);
        if (b.color) colorearBoton(boton, *b.color, b.relleno);
        const QVariant valor = b.valor;
        QObject::connect(boton, &QPushButton::clicked, cuerpo, [cuerpo, valor] {
            // The layer is looked up at the click, so the content needs no pointer to it when it
            // is built; with no layer around it the click does nothing.
            if (CapaModal* capa = CapaModal::de(cuerpo)) capa->cerrar(valor);
        });
        // If several buttons ask for the focus, the last one gets it.
        if (b.foco) conFoco = boton;
        acciones->agregar(boton);
    }
    v->addWidget(acciones);
    if (conFoco) {
        conFoco->setDefault(true);
        // Put off until the event loop runs again, after the code that is still building the
        // dialog. The button is the timer's context, so nothing runs if it is destroyed first.
        QTimer::singleShot(0, conFoco, [conFoco] { conFoco->setFocus(Qt::OtherFocusReason); });
    }
    return cuerpo;
}

}  // namespace tolvan
