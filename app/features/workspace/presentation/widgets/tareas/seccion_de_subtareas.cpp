#include "features/workspace/presentation/widgets/tareas/seccion_de_subtareas.h"

#include "core/ui/iconos/icono.h"
#include "core/ui/theme/tolvan_colors.h"
#include "features/workspace/domain/models/text_helpers.h"
#include "features/workspace/presentation/viewmodels/tarea/sesion_de_tarea.h"
#include "features/workspace/presentation/widgets/info/piezas_de_info.h"
#include "features/workspace/presentation/widgets/tareas/piezas_de_ticket.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QAbstractButton>
#include <QLabel>
#include <QSignalBlocker>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace tolvan {

namespace {

// The 6 px bar of done subtasks, at most 108 wide.
class BarraDeProgreso : public QWidget {
public:
    explicit BarraDeProgreso(QWidget* parent) : QWidget(parent) {
        setFixedHeight(6);
        setMaximumWidth(108);
        setMinimumWidth(48);
        setObjectName(QStringLiteral("subtareas-barra"));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const TolvanColors c = TolvanColorsX::colors(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(c.superficieAlta);
        p.drawRoundedRect(QRectF(rect()), 3, 3);
        if (fraccion_ <= 0) return;
        p.setBrush(c.acento);
        p.drawRoundedRect(QRectF(0, 0, width() * std::clamp(fraccion_, 0.0, 1.0), height()), 3, 3);
    }

public:
    void ponerFraccion(double f) {
        if (f == fraccion_) return;
        fraccion_ = f;
        update();
    }

private:
    double fraccion_ = 0;
};

// The 28 px circle of a subtask's responsible: a person outline, or the initials on the accent.
class BotonDeResponsable : public QToolButton {
public:
    explicit BotonDeResponsable(QWidget* parent) : QToolButton(parent) {
        setFixedSize(44, 44);
        setCursor(Qt::PointingHandCursor);
        poner({}, true);
    }
    void poner(const QString& responsable, bool siempre = false) {
        if (!siempre && responsable == responsable_) return;
        responsable_ = responsable;
        const QString ayuda = responsable.isEmpty() ? QStringLiteral("Asignar responsable")
                                                    : QStringLiteral("Responsable: ") + responsable;
        setToolTip(ayuda);
        setAccessibleName(ayuda);
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const TolvanColors c = TolvanColorsX::colors(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF circulo(8, 8, 28, 28);
        if (responsable_.isEmpty()) {
            p.setPen(Qt::NoPen);
            p.setBrush(c.superficie);
            p.drawEllipse(circulo);
            pintarIcono(p, "person_outline", circulo.adjusted(5, 5, -5, -5), c.textoSecundario);
            return;
        }
        QColor fondo = c.acento;
        fondo.setAlphaF(0.2);
        p.setPen(QPen(c.acento, 1));
        p.setBrush(fondo);
        p.drawEllipse(circulo);
        QFont f = font();
        f.setPixelSize(11);
        f.setBold(true);
        p.setFont(f);
        p.setPen(c.acento);
        p.drawText(circulo, Qt::AlignCenter, inicialesDe(responsable_));
    }

private:
    QString responsable_;
};

// A subtask's title: a flat button painted here (no style sheet of its own, which costs a
// style per row), struck through and dimmed once done, elided with the whole title as its tip.
class TituloDeSubtarea : public QAbstractButton {
public:
    explicit TituloDeSubtarea(QWidget* parent) : QAbstractButton(parent) {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    void poner(const QString& titulo, bool hecha) {
        hecha_ = hecha;
        setText(titulo);
        setToolTip(titulo);
        update();
    }
    QSize sizeHint() const override { return {fontMetrics().horizontalAdvance(text()) + 16, 44}; }
    QSize minimumSizeHint() const override { return {48, 44}; }

protected:
    void paintEvent(QPaintEvent*) override {
        const TolvanColors c = TolvanColorsX::colors(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (hasFocus()) {
            p.setPen(QPen(c.acento, 2));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(QRectF(rect()).adjusted(1, 5, -1, -5), 8, 8);
        }
        QFont f = font();
        f.setPixelSize(14);
        f.setStrikeOut(hecha_);
        p.setFont(f);
        p.setPen(hecha_ ? c.textoSecundario : c.texto);
        const QRect caja = rect().adjusted(8, 0, -8, 0);
        p.drawText(caja, Qt::AlignVCenter | Qt::AlignLeft,
                   QFontMetrics(f).elidedText(text(), Qt::ElideRight, caja.width()));
    }

private:
    bool hecha_ = false;
};

}  // namespace

// One row: tick, title and responsible; its index in the list never changes.
class SeccionDeSubtareas::Fila : public QWidget {
public:
    Fila(SeccionDeSubtareas* seccion, int indice, QWidget* padre) : QWidget(padre) {
        setObjectName(QStringLiteral("subtarea-%1").arg(indice));
        auto* r = new QHBoxLayout(this);
        r->setContentsMargins(0, 0, 0, 0);
        r->setSpacing(4);
        tilde = new QCheckBox(this);
        tilde->setObjectName(QStringLiteral("subtarea-tilde-%1").arg(indice));
        tilde->setMinimumSize(32, 44);
        r->addWidget(tilde);
        titulo = new TituloDeSubtarea(this);
        titulo->setObjectName(QStringLiteral("subtarea-titulo-%1").arg(indice));
        r->addWidget(titulo, 1);
        responsable = new BotonDeResponsable(this);
        responsable->setObjectName(QStringLiteral("subtarea-responsable-%1").arg(indice));
        r->addWidget(responsable);
        const std::shared_ptr<SesionDeTarea> s = seccion->sesion_;
        connect(tilde, &QCheckBox::toggled, seccion, [s, indice](bool v) { s->_marcarSubtarea(indice, v); });
        // The title is the tick's label: a click on it flips the tick, which stores it.
        connect(titulo, &QAbstractButton::clicked, tilde, &QCheckBox::toggle);
        connect(responsable, &QToolButton::clicked, seccion,
                [seccion, this, indice] { seccion->elegirResponsable(indice, responsable); });
    }
    void poner(const SubtareaEditable& s) {
        if (s == mostrada && !primera) return;
        primera = false;
        mostrada = s;
        const QSignalBlocker bloqueo(tilde);
        tilde->setChecked(s.hecha);
        tilde->setAccessibleName(s.titulo);
        titulo->poner(s.titulo, s.hecha);
        responsable->poner(s.responsable);
    }

    QCheckBox* tilde = nullptr;
    TituloDeSubtarea* titulo = nullptr;
    BotonDeResponsable* responsable = nullptr;
    SubtareaEditable mostrada;
    bool primera = true;
};

QString SeccionDeSubtareas::textoDelContador(int hechas, int total) {
    if (total <= 0) return {};
    return QString::number(hechas) + QStringLiteral(" de ") + QString::number(total);
}

SeccionDeSubtareas::SeccionDeSubtareas(std::shared_ptr<SesionDeTarea> sesion, QStringList teamMembers, QWidget* parent)
    : QWidget(parent), sesion_(std::move(sesion)), teamMembers_(std::move(teamMembers)) {
    setObjectName(QStringLiteral("ticket-subtareas"));
    auto* fuera = new QVBoxLayout(this);
    fuera->setContentsMargins(0, 0, 0, 0);
    auto* tarjeta = new TarjetaDeTicket(this);
    fuera->addWidget(tarjeta);
    QVBoxLayout* col = tarjeta->contenido();
    col->setSpacing(4);

    auto* cabeza = new QHBoxLayout();
    cabeza->setSpacing(8);
    cabeza->addWidget(new RotuloDeTicket(QStringLiteral("Subtareas"), std::nullopt, tarjeta));
    cabeza->addStretch(1);
    contador_ = piezas::etiqueta(QString(), 12, tarjeta, 400, true);
    contador_->setObjectName(QStringLiteral("subtareas-contador"));
    cabeza->addWidget(contador_);
    barra_ = new BarraDeProgreso(tarjeta);
    cabeza->addWidget(barra_, 1);
    col->addLayout(cabeza);
    lista_ = new QVBoxLayout();
    lista_->setSpacing(4);
    col->addLayout(lista_);

    auto* nueva = new QHBoxLayout();
    campo_ = new QLineEdit(tarjeta);
    campo_->setObjectName(QStringLiteral("subtarea-campo"));
    campo_->setPlaceholderText(QStringLiteral("Agregar subtarea"));
    campo_->setAccessibleName(QStringLiteral("Agregar subtarea"));
    campo_->setFrame(false);
    campo_->setMinimumHeight(44);
    connect(campo_, &QLineEdit::returnPressed, this, &SeccionDeSubtareas::agregar);
    nueva->addWidget(campo_, 1);
    auto* mas =
        piezas::botonDeIcono("add", QStringLiteral("subtarea-agregar"), QStringLiteral("Agregar subtarea"), tarjeta);
    connect(mas, &QToolButton::clicked, this, &SeccionDeSubtareas::agregar);
    nueva->addWidget(mas);
    mas_ = mas;
    col->addLayout(nueva);
    actualizar(teamMembers_);
}

void SeccionDeSubtareas::actualizar(QStringList teamMembers) {
    teamMembers_ = std::move(teamMembers);
    subtareas_ = sesion_->subtareas();
    ponerCabeza();
    const size_t total = subtareas_.size();
    while (filas_.size() > total) {
        Fila* sobra = filas_.back();
        filas_.pop_back();
        QWidget* tramo = sobra->parentWidget();
        tramo->layout()->removeWidget(sobra);
        sobra->hide();
        sobra->deleteLater();  // it may be the sender of what brought the new list
        if (tramo->layout()->count() == 0) {
            lista_->removeWidget(tramo);
            tramo->hide();
            tramo->deleteLater();
        }
    }
    for (size_t i = 0; i < filas_.size(); ++i) filas_[i]->poner(subtareas_[i]);
    // What a window shows is there at once; the rest comes on later turns.
    const int libres = kFilasDeEntrada - static_cast<int>(filas_.size());
    if (libres > 0) agregarFilas(libres);
    if (!completa()) seguirLuego();
}

void SeccionDeSubtareas::ponerCabeza() {
    const int total = static_cast<int>(subtareas_.size());
    const int hechas = static_cast<int>(
        std::count_if(subtareas_.begin(), subtareas_.end(), [](const SubtareaEditable& s) { return s.hecha; }));
    contador_->setText(textoDelContador(hechas, total));
    contador_->setVisible(total > 0);
    static_cast<BarraDeProgreso*>(barra_)->ponerFraccion(total > 0 ? double(hechas) / double(total) : 0.0);
    barra_->setVisible(total > 0);
}

void SeccionDeSubtareas::agregarFilas(int cuantas) {
    if (completa()) return;
    // The rows of one call go into one strip that joins the card once they are all in it, so
    // the card is laid out again once for them, not once per row.
    auto* tramo = new QWidget(campo_->parentWidget());
    tramo->setObjectName(QStringLiteral("subtareas-tramo"));
    auto* filas = new QVBoxLayout(tramo);
    filas->setContentsMargins(0, 0, 0, 0);
    filas->setSpacing(lista_->spacing());
    for (int n = 0; n < cuantas && !completa(); ++n) {
        const int indice = static_cast<int>(filas_.size());
        auto* fila = new Fila(this, indice, tramo);
        fila->poner(subtareas_[static_cast<size_t>(indice)]);
        // Rows are made after the field: Tab still goes from the row above to this one.
        if (!filas_.empty()) {
            QWidget::setTabOrder(filas_.back()->responsable, fila->tilde);
            QWidget::setTabOrder(fila->tilde, fila->titulo);
            QWidget::setTabOrder(fila->titulo, fila->responsable);
        }
        filas->addWidget(fila);
        filas_.push_back(fila);
    }
    lista_->addWidget(tramo);
    tramo->show();  // at once, so the new rows take Tab and clicks from now on
    // ... and from the last row to the new-subtask field.
    QWidget::setTabOrder(filas_.back()->responsable, campo_);
    QWidget::setTabOrder(campo_, mas_);
}

void SeccionDeSubtareas::seguirLuego() {
    if (turnoPedido_) return;
    turnoPedido_ = true;
    // The first rows get a frame to paint before the rest start coming.
    const int espera = static_cast<int>(filas_.size()) <= kFilasDeEntrada ? 16 : 0;
    QTimer::singleShot(espera, this, [this] {
        turnoPedido_ = false;
        agregarFilas(kFilasPorTurno);
        if (!completa()) seguirLuego();
    });
}

void SeccionDeSubtareas::agregar() {
    const QString texto = campo_->text();
    if (texto.trimmed().isEmpty()) return;
    campo_->clear();
    sesion_->_addSubtask(texto);
}

void SeccionDeSubtareas::elegirResponsable(int indice, QWidget* ancla) {
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("subtarea-menu-responsable"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (const QString& n : QStringList{QStringLiteral("Nadie")} + teamMembers_) menu->addAction(n)->setData(n);
    const std::shared_ptr<SesionDeTarea> s = sesion_;
    connect(menu, &QMenu::triggered, this,
            [s, indice](QAction* a) { s->_asignarSubtarea(indice, a->data().toString()); });
    menu->popup(ancla->mapToGlobal(QPoint(0, ancla->height())));
}

}  // namespace tolvan
