/*
 * Shows the tasks of each state as pages turned sideways under a header of tabs, and lets a task
 * be dragged or swiped to another state or column. modelo_ decides which pages exist and which is
 * current; marcos_ holds one scroll area for each, in the model's order, and paginas_ moves them.
 * reconstruir takes new data and builds the pages anew, while irA and the position signal of
 * paginas_ change the page, fill those near it and report it. Moves go through the host or out as
 * signals, so the tasks' data is not changed here. reconstruir has to run before there are pages
 * to show.
 */
#include "features/workspace/presentation/widgets/navegador/vista_por_estado.h"

#include "core/ui/animaciones.h"
#include "core/ui/colores/colores_de_autor.h"
#include "core/ui/curvas.h"
#include "core/ui/tactil/pulsacion_larga.h"
#include "core/ui/theme/tolvan_colors.h"
#include "core/ui/toast/toaster.h"
#include "core/ui/vistas/empty_state.h"
#include "core/ui/vistas/vista_paginada.h"
#include "features/workspace/presentation/widgets/navegador/fila_del_navegador.h"
#include "features/workspace/presentation/widgets/navegador/lista_del_navegador.h"
#include "features/workspace/presentation/widgets/tableros/milestone_state.h"
#include "features/workspace/presentation/widgets/tableros/movimiento_de_tareas.h"

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace tolvan {

namespace {

// A single Bezier segment; QEasingCurve starts it at (0, 0), and it must end at (1, 1) for the
// animation to reach its target.
QEasingCurve curvaEstandar() {
    QEasingCurve curva(QEasingCurve::BezierSpline);
    curva.addCubicBezierSegment(QPointF(kCurvaEstandar.x1, kCurvaEstandar.y1),
                                QPointF(kCurvaEstandar.x2, kCurvaEstandar.y2), QPointF(1, 1));
    return curva;
}

// For a column id "c1" the name ends in "-c1", and for a page with no column in "-todas". Pages of
// one state thus keep distinct names.
QString nombreDeLista(const PaginaNav& p) {
    return QStringLiteral("lista-") + p.estado.name() + QStringLiteral("-") +
           p.columnaId.value_or(QStringLiteral("todas"));
}

// The press that a widget took is let go outside it: no tap, no pressed look.
void soltarFuera(QWidget* w) {
    if (!w) return;
    QMouseEvent suelta(QEvent::MouseButtonRelease, QPointF(-1e5, -1e5), QPointF(-1e5, -1e5), Qt::LeftButton,
                       Qt::NoButton, Qt::NoModifier);
    // sendEvent delivers before it returns, so the event can live on the stack.
    QApplication::sendEvent(w, &suelta);
}

}  // namespace

// A drop target over a page's list or a section: the outline over its content while a task it
// takes hovers over it.
class MarcoDeSoltar final : public QWidget, public DestinoDeArrastre {
public:
    MarcoDeSoltar(VistaPorEstado& vista, TaskWorkflow estado, std::optional<QString> columnaId, QWidget* contenido)
        : QWidget(contenido), vista_(vista), estado_(estado), columnaId_(std::move(columnaId)) {
        // The marker lies over the rows when shown, and presses have to reach them through it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        // The marker is in no layout, so it follows its content's size by watching the resize
        // events.
        contenido->installEventFilter(this);
        hide();
        control_->registrar(this);
    }
    // The drag control is a member of the view, while the pages are its child widgets. When the
    // view is destroyed its members go first, so control_ can be null by the time a marker is
    // deleted.
    ~MarcoDeSoltar() override {
        if (control_) control_->quitar(this);
    }

    QWidget* widgetDeDestino() const override { return parentWidget(); }
    // Only loads of type "tarea" are considered, and the host has the last word for this state and
    // column. columnaId_ is empty for a target that stands for a state with no given column.
    bool aceptaArrastre(const CargaDeArrastre& carga) const override {
        return carga.tipo == QStringLiteral("tarea") && vista_.anfitrion().puedeSoltar(carga.id, estado_, columnaId_);
    }
    void arrastreSobre(const CargaDeArrastre&, QPoint) override {
        setGeometry(parentWidget()->rect());
        raise();
        show();
    }
    void arrastreFuera(const CargaDeArrastre&) override { hide(); }
    void soltarArrastre(const CargaDeArrastre& carga, QPoint) override {
        // Hidden before the signal, so the outline is gone by the time a listener acts on the
        // move.
        hide();
        Q_EMIT vista_.alSoltar(carga.id, estado_, columnaId_);
    }

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override {
        if (objeto == parentWidget() && evento->type() == QEvent::Resize) setGeometry(parentWidget()->rect());
        return QWidget::eventFilter(objeto, evento);
    }
    void paintEvent(QPaintEvent*) override {
        const TolvanColors c = TolvanColorsX::colors(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(c.legible(workflowColor(c, estado_.name())), 2));
        // A 2 px pen is centred on its path, so the rectangle is drawn 1 px in; at the very edge
        // half of the line would be cut off.
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 12, 12);
    }

private:
    VistaPorEstado& vista_;
    QPointer<ControlDeArrastre> control_{&vista_.arrastre()};
    TaskWorkflow estado_;
    std::optional<QString> columnaId_;
};

// One page: a vertical list, filled when it comes near the view.
class PaginaDelNavegador final : public QScrollArea {
public:
    PaginaDelNavegador(PaginaNav pagina, QWidget* parent) : QScrollArea(parent), pagina_(std::move(pagina)) {
        setObjectName(nombreDeLista(pagina_));
        setFrameShape(QFrame::NoFrame);
        // The content takes the width of the viewport, which suits a list that scrolls only up and
        // down.
        setWidgetResizable(true);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        viewport()->setAutoFillBackground(false);
    }
    const PaginaNav& pagina() const { return pagina_; }
    // Set once by llenarCercanas. While it is false the page has no content and its scroll bar
    // says nothing of where the user was.
    bool lleno = false;
    int desplazamiento = 0;  // the scroll to restore once filled

private:
    PaginaNav pagina_;
};

// ---- VistaPorEstado ----

VistaPorEstado::VistaPorEstado(std::shared_ptr<AnfitrionDelNavegador> anfitrion, Opciones opciones, QWidget* parent,
                               Clock* reloj)
    : QWidget(parent),
      anfitrion_(std::move(anfitrion)),
      opciones_(std::move(opciones)),
      reloj_(reloj ? *reloj : Clock::system()),
      modelo_([](const QString& clave) { return clave; }) {
    auto* columna = new QVBoxLayout(this);
    columna->setContentsMargins(0, 0, 0, 0);
    columna->setSpacing(0);
    deslizable_ = new QWidget(this);
    deslizable_->setObjectName(clave(QStringLiteral("cabecera-deslizable")));
    auto* envoltura = new QVBoxLayout(deslizable_);
    envoltura->setContentsMargins(0, 0, 0, 0);
    cabecera_ = new CabeceraPorEstado(
        {opciones_.prefijoDeClaves, opciones_.conMenuDeColumna, opciones_.conNuevaColumna}, reloj_, deslizable_);
    envoltura->addWidget(cabecera_);
    columna->addWidget(deslizable_);
    paginas_ = new VistaPaginada(this, &reloj_);
    paginas_->setObjectName(clave(QStringLiteral("paginas-por-estado")));
    columna->addWidget(paginas_, 1);

    connect(cabecera_, &CabeceraPorEstado::alElegir, this, [this](const PaginaNav& p) { irA(p); });
    connect(cabecera_, &CabeceraPorEstado::alMenuDeColumna, this, &VistaPorEstado::alMenuDeColumna);
    connect(cabecera_, &CabeceraPorEstado::alNuevaColumna, this, &VistaPorEstado::alNuevaColumna);
    connect(paginas_, &VistaPaginada::posicionCambiada, this, [this](double p) { _alDeslizarPosicion(p); });
    connect(&arrastre_, &ControlDeArrastre::movido, this, [this](QPoint g) { _alMoverPuntero(g); });
    connect(&arrastre_, &ControlDeArrastre::terminado, this, [this](bool soltado) {
        // Both values are copied first because _terminarArrastre clears the dragged key.
        const bool seMovio = _seMovio;
        const std::optional<QString> clave = _arrastrada;
        _terminarArrastre();
        // A card picked up and let go in place, with no drop and no real movement, asks for a
        // destination instead of moving the task.
        if (!soltado && !seMovio && clave) Q_EMIT alElegirDestino(*clave);
    });
}

// The callback of the edge timer captures this, so it is dropped before the members it uses are
// destroyed.
VistaPorEstado::~VistaPorEstado() { pararBorde(); }

// The order matters: the model is synced first, then pages and header are built from it, and only
// then is the position set and the nearby pages filled. The scroll of pages that remain is kept by
// construirPaginas.
void VistaPorEstado::reconstruir(std::vector<EstadoPorClaves> estados, std::optional<QString> contexto) {
    // Read before sincronizar, because it asks whether the model had been synced before this call.
    const bool habiaControlador = modelo_.sincronizado();
    const SincronizacionNav s = modelo_.sincronizar(std::move(estados), std::move(contexto));
    construirPaginas();
    cabecera_->mostrar(modelo_.estados(), modelo_.pagina());
    // Done after mostrar so that child widgets it has made get the filter too; eventFilter needs
    // it to see presses on the header.
    for (QWidget* w : cabecera_->findChildren<QWidget*>()) {
        w->removeEventFilter(this);
        w->installEventFilter(this);
    }
    // The first time the view goes straight to the page, since there is no earlier position to
    // keep.
    if (!habiaControlador || s.primera) {
        paginas_->saltarA(s.indice);
    } else if (std::lround(paginas_->posicion()) != s.indice) {
        QPointer<VistaPorEstado> yo(this);
        const PaginaNav esperada = modelo_.pagina();
        QTimer::singleShot(0, this, [yo, esperada] {
            // By the time this runs the user or another rebuild may have chosen another page, and
            // then the jump is dropped. The index is looked up again because the same page may
            // have shifted.
            if (!yo || yo->modelo_.pagina() != esperada) return;
            yo->paginas_->saltarA(yo->modelo_.indiceDe(esperada));
        });
    }
    llenarCercanas();
    mostrarLasALaVista();
    // Sent from the event loop, so a listener is not called in the middle of a rebuild and may
    // itself call reconstruir.
    if (s.cambio) {
        QPointer<VistaPorEstado> yo(this);
        const PaginaNav p = modelo_.pagina();
        QTimer::singleShot(0, this, [yo, p] {
            if (yo) Q_EMIT yo->alCambiarPagina(p);
        });
    }
}

// Replaces all the pages by empty ones and carries their scroll over by page, not by index, so a
// page keeps its place when others are added before it.
void VistaPorEstado::construirPaginas() {
    for (auto* m : marcos_)
        desplazamientos_[m->pagina()] = m->lleno ? m->verticalScrollBar()->value() : m->desplazamiento;
    std::vector<QWidget*> nuevas;
    std::vector<PaginaDelNavegador*> marcos;
    QHash<PaginaNav, int> vigentes;
    for (const auto& p : modelo_.lista()) {
        auto* marco = new PaginaDelNavegador(p, nullptr);
        marco->desplazamiento = desplazamientos_.value(p, 0);
        vigentes.insert(p, marco->desplazamiento);
        marcos.push_back(marco);
        nuevas.push_back(marco);
    }
    // Only pages that exist now are kept; one that went away and comes back starts at the top.
    desplazamientos_ = vigentes;
    // Replaced before setPaginas, so a position signal sent from within it would find the new
    // pages here.
    marcos_ = std::move(marcos);
    paginas_->setPaginas(nuevas);
}

// The pages within one of the view's position are filled; the others wait.
void VistaPorEstado::llenarCercanas() {
    const double pos = paginas_->posicion();
    for (std::size_t i = 0; i < marcos_.size(); ++i) {
        PaginaDelNavegador* m = marcos_[i];
        // At position 2 the pages 1, 2 and 3 are filled, and at 2.5 only 2 and 3. The extra 0.01
        // absorbs small errors in the position: at 2.005 page 1 is 1.005 away and still counts.
        if (m->lleno || std::abs(double(i) - pos) > 1.01) continue;
        // Set before the content is built, so a nested call passes over this page instead of
        // filling it twice.
        m->lleno = true;
        QWidget* contenido = _pagina(m->pagina(), m);
        m->setWidget(anfitrion_->envolverPagina(contenido));
        const int valor = m->desplazamiento;
        QPointer<PaginaDelNavegador> marco(m);
        // A scroll bar clamps its value to its range, and the range is known only once the content
        // is laid out. Set right here, the value could be cut to 0.
        QTimer::singleShot(0, m, [marco, valor] {
            if (marco) marco->verticalScrollBar()->setValue(valor);
        });
    }
}

// Builds the content of one page in one of three shapes: sections with a heading for each column,
// one flat list, or an empty state.
QWidget* VistaPorEstado::_pagina(const PaginaNav& p, PaginaDelNavegador* marco) {
    const EstadoPorClaves* e = modelo_._estado(p.estado);
    std::vector<const ColumnaNav<QString>*> mostradas;
    if (e && p.columnaId) {
        for (const auto& c : e->columnas)
            if (c.id == *p.columnaId) mostradas.push_back(&c);
    }
    // Reached when the page has no column, and also when its column id is not found among the
    // state's; both then show all the columns.
    if (e && mostradas.empty())
        for (const auto& c : e->columnas) mostradas.push_back(&c);
    int total = 0;
    for (const auto* c : mostradas) total += int(c->tareas.size());
    // A state with three columns gives three sections on a page with no column id, and with one
    // column a flat list without headings.
    const bool enSecciones = !p.columnaId && mostradas.size() >= 2;

    auto* contenido = new QWidget;
    auto* lista = new QVBoxLayout(contenido);
    lista->setContentsMargins(16, 4, 16, opciones_.espacioInferior);
    lista->setSpacing(0);
    // The sum over all the columns decides, so a page whose columns are all empty shows one empty
    // state and no headings.
    if (total > 0) {
        if (enSecciones) {
            for (const auto* c : mostradas) lista->addWidget(_seccion(*e, *c, marco, contenido));
        } else {
            std::vector<QString> claves;
            claves.reserve(std::size_t(total));
            // Tasks follow the order of the columns. A key that is in two columns appears twice,
            // so the list cannot take keys as unique.
            for (const auto* c : mostradas) claves.insert(claves.end(), c->tareas.begin(), c->tareas.end());
            lista->addWidget(new ListaDelNavegador(*this, std::move(claves), marco, contenido));
        }
        lista->addStretch(1);
    } else {
        // The host gets the column only when the page stands for exactly one; with null it has
        // just the state to word the text from.
        const ColumnaNav<QString>* columna = p.columnaId && mostradas.size() == 1 ? mostradas.front() : nullptr;
        const auto [titulo, texto] = anfitrion_->vacio(p.estado, columna);
        auto* caja = new QWidget(contenido);
        // Fills the height left above the bottom space so the message sits in the middle: a
        // viewport of 600 with 80 below gives 520. max keeps it from going negative while the
        // viewport has no height yet.
        caja->setMinimumHeight(std::max(0, marco->viewport()->height() - opciones_.espacioInferior));
        auto* centro = new QVBoxLayout(caja);
        centro->addStretch(1);
        EmptyState::Datos d;
        d.titulo = titulo;
        d.mensaje = texto;
        d.compacto = true;
        auto* vacio = new EmptyState(d, caja);
        vacio->setObjectName(clave(QStringLiteral("vacio-columna")));
        // Centred between stretches, not by alignment: an aligned item of wrapping text is
        // given the height for the row's whole width but only its own width, and its second
        // line is cut.
        auto* fila = new QHBoxLayout;
        fila->addStretch(1);
        fila->addWidget(vacio);
        fila->addStretch(1);
        centro->addLayout(fila);
        centro->addStretch(1);
        lista->addWidget(caja);
    }
    contenido->setObjectName(clave(nombreDeLista(p)));
    // In sections of a porColumnas state the targets are made by _seccion, each with its own
    // column id. Elsewhere one target covers the whole content and takes the page's column id, if
    // it has one. The content owns the marker as its parent.
    if (!(enSecciones && e && e->porColumnas)) new MarcoDeSoltar(*this, p.estado, p.columnaId, contenido);
    return contenido;
}

QWidget* VistaPorEstado::_seccion(const EstadoPorClaves& e, const ColumnaNav<QString>& c, PaginaDelNavegador* marco,
                                  QWidget* padre) {
    auto* seccion = new QWidget(padre);
    seccion->setObjectName(clave(QStringLiteral("seccion-") + c.id));
    auto* pila = new QVBoxLayout(seccion);
    pila->setContentsMargins(0, 0, 0, 0);
    pila->setSpacing(0);
    const TolvanColors colores = TolvanColorsX::colors(this);
    auto* sub =
        new SubrotuloDeColumna(c.nombre, int(c.tareas.size()), workflowColor(colores, e.estado.name()), seccion);
    sub->setObjectName(clave(QStringLiteral("subrotulo-") + c.id));
    pila->addWidget(sub);
    // A column with no tasks keeps its heading, with a count of 0, but gets no list.
    if (!c.tareas.empty()) pila->addWidget(new ListaDelNavegador(*this, c.tareas, marco, seccion));
    if (e.porColumnas) new MarcoDeSoltar(*this, e.estado, c.id, seccion);
    return seccion;
}

// Makes a row with what a swipe to either side would do. Both targets are worked out here, once,
// so the row does not follow later changes of the model by itself.
FilaDelNavegador* VistaPorEstado::_fila(const QString& claveDeTarea, QWidget* padre) {
    FilaDelNavegador::Datos d;
    d.clave = claveDeTarea;
    d.movible = anfitrion_->puedeMover(claveDeTarea);
    const TolvanColors c = TolvanColorsX::colors(this);
    const auto objetivo = [&](int paso) -> std::optional<FilaDelNavegador::Objetivo> {
        if (!d.movible) return std::nullopt;
        const auto destino = modelo_.destinoAlDeslizar(claveDeTarea, paso);
        // A side gets no target when the model has no place there or the host would refuse the
        // drop, so a swipe does not offer a move that cannot be made.
        if (!destino || !anfitrion_->puedeSoltar(claveDeTarea, destino->estado, destino->columnaId))
            return std::nullopt;
        TaskSwipeToMove::Destino t;
        t.label = destino->etiqueta;
        t.color = workflowColor(c, destino->estado.name());
        // A move to another state shows that state's icon. Between columns of one state the icon
        // would be the same, so an arrow gives the direction: left for step -1, right for +1.
        if (destino->cambiaEstado)
            t.icon = MilestoneState::base(c, destino->estado).icon;
        else
            t.icon = paso < 1 ? GlifoDeTablero::izquierda : GlifoDeTablero::derecha;
        return FilaDelNavegador::Objetivo{*destino, t};
    };
    d.adelante = objetivo(+1);
    d.atras = objetivo(-1);
    return new FilaDelNavegador(*this, std::move(d), reloj_, padre);
}

// The model judges the request from the current position and answers in two separate parts:
// whether the page changed, which is announced, and whether the view has to move. Either can come
// without the other.
void VistaPorEstado::irA(const PaginaNav& p) {
    const auto r = modelo_.irA(p, paginas_->cantidad() > 0, paginas_->posicion(), !animacionesActivas());
    if (!r) return;
    if (r->cambio) paginaHecha();
    if (!r->mover) return;
    if (r->mover->animar)
        paginas_->animarA(r->mover->indice, NavegadorPorEstado<QString>::kMsDeAnimacion, curvaEstandar());
    else
        paginas_->saltarA(r->mover->indice);
    // After a jump no animation runs, so the model is told at once. For an animated move
    // _alDeslizarPosicion tells it when the view has stopped.
    if (!paginas_->animando()) modelo_.terminoAnimacion();
    llenarCercanas();
}

void VistaPorEstado::irAEstado(TaskWorkflow estado) { irA(modelo_._primeraDe(estado)); }

void VistaPorEstado::_alDeslizarPosicion(double posicion) {
    // Comes before the position is handed to the model, so that _alDeslizar judges it with the
    // animation already over.
    if (modelo_.animando() && !paginas_->animando()) modelo_.terminoAnimacion();
    llenarCercanas();
    mostrarLasALaVista();
    if (modelo_._alDeslizar(posicion)) paginaHecha();
}

void VistaPorEstado::mostrarLasALaVista() {
    // Page i spans [i, i + 1) page widths from the first page's left edge; the view spans
    // [position, position + 1 / fraction).
    const double pos = paginas_->posicion();
    // With a fraction of 1 the view is one page wide: at 0.5 pages 0 and 1 show. With 0.5 it is
    // two pages wide, and at position 1 pages 1 and 2 show.
    const double vista = 1.0 / paginas_->fraccion();
    for (std::size_t i = 0; i < marcos_.size(); ++i) {
        // The small margin leaves out a page that only touches the edge: at position 1, page 0
        // ends exactly there and stays hidden.
        const bool enVista = double(i) + 1 > pos + 1e-6 && double(i) < pos + vista - 1e-6;
        // isVisibleTo answers for the page even while the whole view is hidden, so setVisible is
        // called only on a real change.
        if (marcos_[i]->isVisibleTo(paginas_) != enVista) marcos_[i]->setVisible(enVista);
    }
}

// A page became current: the header opens it, the embedding screen hears of it, and after
// the frame its tab comes into view.
void VistaPorEstado::paginaHecha() {
    const PaginaNav p = modelo_.pagina();
    cabecera_->mostrar(modelo_.estados(), p);
    for (QWidget* w : cabecera_->findChildren<QWidget*>()) {
        w->removeEventFilter(this);
        w->installEventFilter(this);
    }
    Q_EMIT alCambiarPagina(p);
    QPointer<VistaPorEstado> yo(this);
    QTimer::singleShot(0, this, [yo, p] {
        if (yo) yo->cabecera_->mostrarPestana(p);
    });
}

void VistaPorEstado::empezarArrastre(FilaDelNavegador* fila, QPoint global, QPoint agarre) {
    // One drag at a time: a second start would overwrite the state of the one under way.
    if (arrastre_.activo() || !fila) return;
    const QString claveDeTarea = fila->clave();
    // The dragged copy: a new card, 32 px narrower than the navigator.
    QWidget* tarjeta = anfitrion_->tarjeta(claveDeTarea, nullptr);
    // A view 400 px wide gives a card of 368, and one of 100 gives the minimum of 120.
    const int ancho = std::max(120, width() - 32);
    // The card has no parent and would be a window of its own; it exists only to be laid out and
    // grabbed as a picture, then it is deleted.
    tarjeta->setAttribute(Qt::WA_DontShowOnScreen);
    tarjeta->resize(ancho,
                    tarjeta->hasHeightForWidth() ? tarjeta->heightForWidth(ancho) : tarjeta->sizeHint().height());
    tarjeta->setAttribute(Qt::WA_TranslucentBackground);
    ControlDeArrastre::Inicio inicio;
    inicio.origen = fila;
    inicio.carga = CargaDeArrastre{QStringLiteral("tarea"), claveDeTarea, -1};
    inicio.copia = tarjeta->grab();
    inicio.agarre = agarre;
    inicio.opacidad = 0.92;
    delete tarjeta;
    // The drag state is set before arrastre_.empezar, so a move reported from within that call
    // finds it ready.
    _arrastrada = claveDeTarea;
    _seMovio = false;
    _inicio.reset();
    filaArrastrada_ = fila;
    auto* velo = new QGraphicsOpacityEffect(fila);
    velo->setOpacity(0.35);
    // The row takes ownership of the effect; _terminarArrastre removes it, which deletes it and
    // gives the row its full opacity back.
    fila->setGraphicsEffect(velo);
    arrastre_.empezar(std::move(inicio), global);
}

void VistaPorEstado::_alMoverPuntero(QPoint global) {
    if (!_arrastrada) return;
    // The distance is measured from the first point reported, not from where the press began.
    if (!_inicio) _inicio = global;
    const QPoint d = global - *_inicio;
    // Once past the slack the drag counts as moved for good, even if the pointer comes back to its
    // start.
    if (std::hypot(double(d.x()), double(d.y())) > kHolguraDeArrastre) _seMovio = true;
    if (width() <= 0) return;
    const int x = mapFromGlobal(global).x();
    const int zona = x < kBorde ? -1 : x > width() - kBorde ? 1 : 0;
    // Staying in the same zone leaves the timer alone; restarting it with each small move would
    // keep putting off the page turn.
    if (zona == _borde) return;
    _borde = zona;
    pararBorde();
    if (zona == 0) return;
    _temporizadorDeBorde.encendido = true;
    // Turns one page each interval while the pointer rests at the edge. At the last page vecina
    // gives nothing and the view stays.
    _temporizadorDeBorde.timer = reloj_.repeating(kMsDeBorde, [this] {
        if (const auto vecina = modelo_.vecina(_borde)) {
            irA(*vecina);
            // The pages moved under a still pointer, so the target beneath it has to be found
            // again.
            arrastre_.reevaluar();
        }
    });
}

void VistaPorEstado::pararBorde() {
    _temporizadorDeBorde.timer = Timer();
    _temporizadorDeBorde.encendido = false;
}

void VistaPorEstado::_terminarArrastre() {
    pararBorde();
    // Back to the middle zone, so the next drag that starts at an edge counts as entering it and
    // starts the timer.
    _borde = 0;
    _inicio.reset();
    if (!_arrastrada) return;
    _arrastrada.reset();
    if (filaArrastrada_) filaArrastrada_->setGraphicsEffect(nullptr);
    filaArrastrada_ = nullptr;
}

// The key and the destination are taken by value because the coroutine outlives the caller's
// copies. Nothing after the wait touches this view.
QCoro::Task<void> VistaPorEstado::_deslizarA(QString claveDeTarea, DestinoNav destino) {
    // Taken before the move, since it is the place that undo goes back to. A task the model does
    // not know is left alone.
    const auto origen = modelo_.origenDe(claveDeTarea);
    if (!origen) co_return;
    // Looked up while the view surely exists; after the wait only mounted() tells whether it can
    // still show a notice.
    const std::optional<Toaster> toaster = Toaster::maybeOf(this, reloj_);
    const std::optional<QString> nota = anfitrion_->notaDeDeslizar(claveDeTarea, destino);
    // The host stays alive for the move and for the notice's undo, which may come after
    // this view is gone.
    const std::shared_ptr<AnfitrionDelNavegador> anfitrion = anfitrion_;
    auto movida = anfitrion->moverAlDeslizar(claveDeTarea, destino.estado, destino.columnaId);
    const bool hecho = co_await movida;
    if (!hecho || !toaster || !toaster->mounted()) co_return;
    OpcionesDeToast o;
    o.accion = QStringLiteral("Deshacer");
    if (nota) o.descripcion = *nota;
    // Captures the host, the key and the origin by value and not this, so undo works after the
    // view is gone.
    o.onAccion = [anfitrion, claveDeTarea, origen] {
        auto vuelta = anfitrion->moverAlDeslizar(claveDeTarea, origen->first, origen->second);
    };
    Toaster aviso = *toaster;
    aviso.mostrar(QStringLiteral("Movida a ") + destino.etiqueta, std::move(o));
}

// The header's sideways drag turns the pages: its presses and moves go on to the paged
// view, and once that takes them the header's control lets the press go.
bool VistaPorEstado::eventFilter(QObject* objeto, QEvent* evento) {
    auto* w = qobject_cast<QWidget*>(objeto);
    const auto tipo = evento->type();
    if (!w || (tipo != QEvent::MouseButtonPress && tipo != QEvent::MouseMove && tipo != QEvent::MouseButtonRelease))
        return QWidget::eventFilter(objeto, evento);
    auto* e = static_cast<QMouseEvent*>(evento);
    if (tipo == QEvent::MouseButtonPress && e->button() != Qt::LeftButton) return false;
    // A move or release whose press did not begin in the header goes on untouched.
    if (tipo != QEvent::MouseButtonPress && !presionEnCabecera_) return false;
    // The event's own position is relative to the header's child, so it is mapped again from the
    // global one for the paged view.
    const QPointF local = paginas_->mapFromGlobal(e->globalPosition());
    QMouseEvent copia(tipo, local, local, e->globalPosition(), e->button(), e->buttons(), e->modifiers());
    QApplication::sendEvent(paginas_, &copia);
    if (tipo == QEvent::MouseButtonPress) {
        presionEnCabecera_ = e->globalPosition().toPoint();
        _arrastreDeCabecera = false;
        // The press also goes on to the widget under it, so a plain tap on a tab still works.
        return false;
    }
    if (tipo == QEvent::MouseMove) {
        if (!_arrastreDeCabecera && paginas_->arrastrando()) {
            _arrastreDeCabecera = true;
            soltarFuera(w);
        }
        return _arrastreDeCabecera;
    }
    const bool tomada = _arrastreDeCabecera;
    presionEnCabecera_.reset();
    _arrastreDeCabecera = false;
    return tomada;
}

}  // namespace tolvan
