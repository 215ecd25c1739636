/*
 * Shows a session's subtasks as a list of fixed-height rows under a counter and a bar, with a
 * field for new ones. `actualizar` copies the session's list into `subtareas_`, gives `porIndice_`
 * one slot per subtask and sizes the list; `disponer` then finds the part in view and hands a pool
 * of `Fila` widgets to those indices. Scrolling and resizing lead back to `disponer` through an
 * event filter on the ancestors and the list's own resize. Ticks, new subtasks and responsibles go
 * to the session, not to the copy, so the counter and the bar follow at the next `actualizar`.
 */
#include "features/workspace/presentation/widgets/tareas/seccion_de_subtareas.h"

#include "core/ui/iconos/icono.h"
#include "core/ui/theme/tolvan_colors.h"
#include "features/workspace/domain/models/text_helpers.h"
#include "features/workspace/presentation/viewmodels/tarea/sesion_de_tarea.h"
#include "features/workspace/presentation/widgets/info/piezas_de_info.h"
#include "features/workspace/presentation/widgets/tareas/piezas_de_ticket.h"

#include <QApplication>
#include <QCheckBox>
#include <QPaintEvent>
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
        // The fill is a share of the width: 3 of 5 done gives 0.6, which is 64.8 px of a 108 px
        // bar. The clamp keeps a fraction above 1 inside the track.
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
        // The press area is 44 px while the circle is 28 px: (44 - 28) / 2 gives the 8 px offset
        // used in `paintEvent`.
        setFixedSize(44, 44);
        setCursor(Qt::PointingHandCursor);
        // Forced, because `responsable_` starts empty: an empty name would count as unchanged and
        // leave the button without tooltip and accessible name.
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
    // The 16 px are the 8 px that `paintEvent` leaves free on each side of the text.
    QSize sizeHint() const override { return {fontMetrics().horizontalAdvance(text()) + 16, 44}; }
    // Independent of the text, so a long title can shrink with the row and be elided instead of
    // widening the card.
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
        // Measured with `f`, the font being drawn, rather than the widget's own, so that the cut
        // fits the painted width.
        p.drawText(caja, Qt::AlignVCenter | Qt::AlignLeft,
                   QFontMetrics(f).elidedText(text(), Qt::ElideRight, caja.width()));
    }

private:
    bool hecha_ = false;
};

}  // namespace

// One row: tick, title and responsible, showing the subtask of its index; a row that scrolls
// far from the view is handed to another subtask (`indice` -1 while it is free).
class SeccionDeSubtareas::Fila : public QWidget {
public:
    // The connections are made once per widget and outlive each assignment, so the handlers read
    // `indice` when the signal comes, not when the row was built. That is what lets a reused row
    // act on the subtask it shows now.
    Fila(SeccionDeSubtareas* seccion, QWidget* padre) : QWidget(padre) {
        auto* r = new QHBoxLayout(this);
        r->setContentsMargins(0, 0, 0, 0);
        r->setSpacing(4);
        tilde = new QCheckBox(this);
        tilde->setMinimumSize(32, 44);
        r->addWidget(tilde);
        titulo = new TituloDeSubtarea(this);
        r->addWidget(titulo, 1);
        responsable = new BotonDeResponsable(this);
        r->addWidget(responsable);
        const std::shared_ptr<SesionDeTarea> s = seccion->sesion_;
        connect(tilde, &QCheckBox::toggled, seccion, [s, this](bool v) {
            // A free row has -1 and stores nothing.
            if (indice >= 0) s->_marcarSubtarea(indice, v);
        });
        // The title is the tick's label: a click on it flips the tick, which stores it.
        connect(titulo, &QAbstractButton::clicked, tilde, &QCheckBox::toggle);
        connect(responsable, &QToolButton::clicked, seccion, [seccion, this] {
            if (indice >= 0) seccion->elegirResponsable(indice, responsable);
        });
    }
    // Shows subtask `i` (-1: none, the row is put away).
    void asignar(int i) {
        if (i == indice) return;
        indice = i;
        // Makes the next `poner` fill the widgets even when the subtask equals `mostrada`, which
        // on a new row is a default value that was not yet put on screen.
        primera = true;
        // The object names follow the subtask, not the widget: a row handed from subtask 2 to 14
        // becomes `subtarea-14`, and a free row has no name, so two rows do not share one.
        const QString n = i < 0 ? QString() : QString::number(i);
        setObjectName(i < 0 ? QString() : QStringLiteral("subtarea-") + n);
        tilde->setObjectName(i < 0 ? QString() : QStringLiteral("subtarea-tilde-") + n);
        titulo->setObjectName(i < 0 ? QString() : QStringLiteral("subtarea-titulo-") + n);
        responsable->setObjectName(i < 0 ? QString() : QStringLiteral("subtarea-responsable-") + n);
    }
    void poner(const SubtareaEditable& s) {
        if (s == mostrada && !primera) return;
        primera = false;
        mostrada = s;
        // `setChecked` emits `toggled`, which would send the value just read from the session back
        // to it as if the user had ticked it. The blocker lasts until the end of the method.
        const QSignalBlocker bloqueo(tilde);
        tilde->setChecked(s.hecha);
        tilde->setAccessibleName(s.titulo);
        titulo->poner(s.titulo, s.hecha);
        responsable->poner(s.responsable);
    }

    int indice = -1;
    QCheckBox* tilde = nullptr;
    TituloDeSubtarea* titulo = nullptr;
    BotonDeResponsable* responsable = nullptr;
    // The subtask last written to the widgets; `poner` compares against it to leave unchanged rows
    // alone.
    SubtareaEditable mostrada;
    bool primera = true;
};

// The rows' ground: as tall as all the rows, with no layout (the card places each row).
class SeccionDeSubtareas::Lista : public QWidget {
public:
    Lista(SeccionDeSubtareas* seccion, QWidget* padre) : QWidget(padre), seccion_(seccion) {
        setObjectName(QStringLiteral("subtareas-lista"));
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }
    void ponerCantidad(int n) {
        // Gaps lie between rows only, so the last one is taken off: 3 rows give 3 * 48 - 4 = 140
        // px. `disponer` places rows with the same step of 48, and the two must agree.
        const int alto = n > 0 ? n * (kAltoDeFila + kEspacio) - kEspacio : 0;
        // On a visible list a new height can send the resize at once, and that runs `disponer`
        // before this call returns: `subtareas_` and `porIndice_` must already have their new
        // size. The minimum is compared too, since the height may match by chance before it was
        // ever fixed.
        if (alto != height() || minimumHeight() != alto) setFixedHeight(alto);
        setVisible(n > 0);
    }
    QSize sizeHint() const override { return {0, height()}; }

protected:
    // No layout stretches the rows, so a new width reaches them only through `disponer`.
    void resizeEvent(QResizeEvent*) override { seccion_->disponer(); }
    void paintEvent(QPaintEvent* e) override {
        // A change the card did not hear of (a parent's move it does not watch) leaves a gap:
        // the rows come on the next turn.
        const int desde = std::max(0, e->rect().top() / (kAltoDeFila + kEspacio));
        // Only the strip being repainted is checked: y from 100 to 300 covers rows 2 to 6. With no
        // subtasks this is -1 and the loop does not run.
        const int hasta = std::min(seccion_->cantidad() - 1, e->rect().bottom() / (kAltoDeFila + kEspacio));
        for (int i = desde; i <= hasta; ++i) {
            if (seccion_->porIndice_[static_cast<size_t>(i)]) continue;
            // Rows are not created, moved or shown in the middle of a paint, so the work waits for
            // the event loop; with the section as context, the call is dropped if the section dies
            // first. One gap is enough to ask, as `disponer` looks at the whole view.
            QTimer::singleShot(0, seccion_, [s = seccion_] { s->disponer(); });
            return;
        }
    }

private:
    SeccionDeSubtareas* seccion_;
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
    col->setSpacing(kEspacio);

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
    // Made before the field: the rows go between the two in the Tab order.
    lista_ = new Lista(this, tarjeta);
    col->addWidget(lista_);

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
    // Kept so that `encadenarTab` can put the button last in the Tab order.
    mas_ = mas;
    col->addLayout(nueva);
    actualizar(teamMembers_);
}

// The order matters: rows past the end are released while `porIndice_` still points to them, then
// the map is resized, and only then does the list change height, because that may already run
// `disponer`.
void SeccionDeSubtareas::actualizar(QStringList teamMembers) {
    teamMembers_ = std::move(teamMembers);
    subtareas_ = sesion_->subtareas();
    ponerCabeza();
    // Rows past the new end are put away; the others show their subtask as it is now.
    const size_t total = subtareas_.size();
    // Going from 5 subtasks to 3 frees the rows of 3 and 4. If they kept their index, `disponer`
    // would later use it on a map that is too short. The widgets stay in `filas_` for reuse.
    for (size_t i = total; i < porIndice_.size(); ++i) {
        if (Fila* f = porIndice_[i]) {
            f->asignar(-1);
            f->hide();
        }
    }
    // Slots added for new subtasks start empty; `disponer` fills those near the view.
    porIndice_.resize(total, nullptr);
    for (size_t i = 0; i < total; ++i)
        if (Fila* f = porIndice_[i]) f->poner(subtareas_[i]);
    lista_->ponerCantidad(static_cast<int>(total));
    // Needed besides the resize, which does not come when the height stays the same.
    disponer();
}

void SeccionDeSubtareas::ponerCabeza() {
    const int total = static_cast<int>(subtareas_.size());
    const int hechas = static_cast<int>(
        std::count_if(subtareas_.begin(), subtareas_.end(), [](const SubtareaEditable& s) { return s.hecha; }));
    contador_->setText(textoDelContador(hechas, total));
    contador_->setVisible(total > 0);
    // The cast holds because the constructor puts a `BarraDeProgreso` in `barra_`. The test on
    // `total` avoids dividing by zero.
    static_cast<BarraDeProgreso*>(barra_)->ponerFraccion(total > 0 ? double(hechas) / double(total) : 0.0);
    barra_->setVisible(total > 0);
}

std::vector<int> SeccionDeSubtareas::indicesConFila() const {
    std::vector<int> r;
    for (size_t i = 0; i < porIndice_.size(); ++i)
        if (porIndice_[i]) r.push_back(static_cast<int>(i));
    return r;
}

// Covers the card's own change of parent and its showing; the filter sits only on the widgets
// above it. Showing counts because `disponer` does nothing while the list is hidden.
bool SeccionDeSubtareas::event(QEvent* e) {
    // Another body took the card, or it shows again: the widgets that move it are others.
    if (e->type() == QEvent::ParentChange || e->type() == QEvent::Show) {
        vigilarAncestros();
        disponer();
    }
    return QWidget::event(e);
}

bool SeccionDeSubtareas::eventFilter(QObject* visto, QEvent* e) {
    // The page scrolling moves its content; a window or a column resized moves the card.
    if (e->type() == QEvent::Move || e->type() == QEvent::Resize) disponer();
    // An ancestor with a new parent has other widgets above it, so the watched set is built again.
    if (e->type() == QEvent::ParentChange) {
        vigilarAncestros();
        disponer();
    }
    return QWidget::eventFilter(visto, e);
}

// Takes the filter off the old ancestors before putting it on the present ones, so that widgets
// the card has left stop calling it. The pointers are `QPointer` because an old ancestor may have
// been destroyed meanwhile.
void SeccionDeSubtareas::vigilarAncestros() {
    for (const QPointer<QWidget>& w : vigilados_)
        if (w) w->removeEventFilter(this);
    vigilados_.clear();
    // The window itself is watched too, and the climb ends there.
    for (QWidget* w = parentWidget(); w; w = w->isWindow() ? nullptr : w->parentWidget()) {
        w->installEventFilter(this);
        vigilados_.emplace_back(w);
    }
}

QRect SeccionDeSubtareas::enVista() const {
    // The list's box cut by every widget around it up to the window.
    QRect r = lista_->rect();
    QPoint desplazamiento;
    // `desplazamiento` is the list's position within the parent reached, so shifting that parent's
    // box by its negative puts it in list coordinates. With the list at y 200 in a page scrolled
    // to -500, the sum is -300, and a 600 px viewport cuts the list to 300..899. The climb stops
    // at a window, whose `pos()` is not relative to a parent's box.
    for (const QWidget* w = lista_; !w->isWindow() && w->parentWidget(); w = w->parentWidget()) {
        desplazamiento += w->pos();
        r &= w->parentWidget()->rect().translated(-desplazamiento);
    }
    return r;
}

// Runs in four steps: find the wanted range, free the rows outside it, fill the gaps from the free
// rows or with new ones, and place every row in use. It can be called at any time, since rows
// already right are left alone.
void SeccionDeSubtareas::disponer() {
    // Hidden (moving into another body, or its page hidden): the rows stay as they are.
    if (disponiendo_ || !lista_ || !lista_->isVisible()) return;
    // Creating, placing or showing rows can send events that lead back here; a nested call would
    // work on `filas_` and `porIndice_` while they are half updated.
    disponiendo_ = true;
    const int paso = kAltoDeFila + kEspacio;
    const int total = static_cast<int>(subtareas_.size());
    const QRect vista = enVista();
    int desde = 0;
    int hasta = -1;  // the rows wanted, inclusive
    if (!vista.isEmpty() && total > 0) {
        // With a view of 300..899 and 100 subtasks, 300 / 48 = 6 less 4 gives row 2, and 899 / 48
        // = 18 plus 4 gives row 22. An empty view keeps 0..-1, so no row is wanted.
        desde = std::max(0, vista.top() / paso - kFilasDeMargen);
        hasta = std::min(total - 1, vista.bottom() / paso + kFilasDeMargen);
    }
    const QWidget* foco = QApplication::focusWidget();
    bool cambio = false;
    // Rows far from the view are freed, but for the one that holds the focus.
    for (Fila* f : filas_) {
        if (f->indice < 0 || (f->indice >= desde && f->indice <= hasta)) continue;
        // The focused row keeps its index and its slot in `porIndice_`, so no second row is made
        // for that subtask when it scrolls back in.
        if (foco && f->isAncestorOf(foco)) continue;
        // The slot is cleared first, since `asignar(-1)` wipes the index that finds it.
        porIndice_[static_cast<size_t>(f->indice)] = nullptr;
        f->asignar(-1);
        f->hide();
        cambio = true;
    }
    // Includes rows freed by earlier calls. Rows are not deleted here, so `filas_` grows only when
    // no free one is left.
    std::vector<Fila*> libres;
    for (Fila* f : filas_)
        if (f->indice < 0) libres.push_back(f);
    for (int i = desde; i <= hasta; ++i) {
        if (porIndice_[static_cast<size_t>(i)]) continue;
        Fila* f = nullptr;
        if (!libres.empty()) {
            f = libres.back();
            libres.pop_back();
        } else {
            f = new Fila(this, lista_);
            filas_.push_back(f);
        }
        // `asignar` comes before `poner`, because it sets the flag that makes `poner` write
        // everything.
        f->asignar(i);
        f->poner(subtareas_[static_cast<size_t>(i)]);
        porIndice_[static_cast<size_t>(i)] = f;
        cambio = true;
    }
    const int ancho = lista_->width();
    // Goes over all rows in use, not just the new ones, as the width may have changed. Row 7 sits
    // at y = 7 * 48 = 336.
    for (Fila* f : filas_) {
        if (f->indice < 0) continue;
        const QRect caja(0, f->indice * paso, ancho, kAltoDeFila);
        if (f->geometry() != caja) f->setGeometry(caja);
        if (f->isHidden()) f->show();
    }
    // Scrolling within the margin changes no row, and then the Tab chain still holds.
    if (cambio) encadenarTab();
    disponiendo_ = false;
}

void SeccionDeSubtareas::encadenarTab() {
    // The list's ground takes no focus, and Qt links no widget that takes none: it takes Tab
    // focus just while the chain is made, so that the first row follows it.
    QWidget* anterior = lista_;
    lista_->setFocusPolicy(Qt::TabFocus);
    // Walks `porIndice_` rather than `filas_`: reused rows stand in `filas_` in order of creation,
    // which no longer matches their order on screen.
    for (Fila* f : porIndice_) {
        if (!f) continue;
        QWidget::setTabOrder(anterior, f->tilde);
        QWidget::setTabOrder(f->tilde, f->titulo);
        QWidget::setTabOrder(f->titulo, f->responsable);
        anterior = f->responsable;
    }
    // Without rows, `anterior` is still the list, so the field follows it directly.
    QWidget::setTabOrder(anterior, campo_);
    QWidget::setTabOrder(campo_, mas_);
    lista_->setFocusPolicy(Qt::NoFocus);
}

// Serves both Enter and the button. Blank text is ignored and stays in the field; otherwise the
// text goes on as typed, without trimming.
void SeccionDeSubtareas::agregar() {
    const QString texto = campo_->text();
    if (texto.trimmed().isEmpty()) return;
    campo_->clear();
    sesion_->_addSubtask(texto);
}

// `indice` is fixed when the menu opens, so handing the row to another subtask meanwhile does not
// change whose responsible is set. The first entry sends the text "Nadie" like any other name.
void SeccionDeSubtareas::elegirResponsable(int indice, QWidget* ancla) {
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("subtarea-menu-responsable"));
    // `popup` returns at once, so the menu has to live on the heap and delete itself when it
    // closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // The name travels as data because in an action's text an ampersand marks a shortcut.
    for (const QString& n : QStringList{QStringLiteral("Nadie")} + teamMembers_) menu->addAction(n)->setData(n);
    const std::shared_ptr<SesionDeTarea> s = sesion_;
    connect(menu, &QMenu::triggered, this,
            [s, indice](QAction* a) { s->_asignarSubtarea(indice, a->data().toString()); });
    menu->popup(ancla->mapToGlobal(QPoint(0, ancla->height())));
}

}  // namespace tolvan
