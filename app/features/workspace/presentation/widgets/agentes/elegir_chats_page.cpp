/*
 * Lets the user pick which chats an assistant may use, on a full page that returns how many were
 * saved. ModeloDeChatsElegibles holds the loaded chats, the rows that pass the search and filter,
 * and the choice, which survives filtering; a delegate paints the rows straight from it. A click,
 * the space bar or the bulk button changes the choice in the model, whose signal eleccionCambiada
 * makes the page refresh its counter and buttons. Typing or pressing a chip goes through
 * refiltrar() instead. The page ignores both paths until _cargar() has filled the model, and
 * _guardar() sends the whole choice rather than the differences.
 */
#include "features/workspace/presentation/widgets/agentes/elegir_chats_page.h"

#include "core/ui/deferred/indicador_de_carga.h"
#include "core/ui/menus/capa_modal.h"
#include "core/ui/theme/tolvan_colors.h"
#include "core/ui/toast/toaster.h"
#include "features/workspace/presentation/widgets/agentes/piezas_de_agentes.h"
#include "features/workspace/presentation/widgets/info/piezas_de_info.h"

#include <QAbstractButton>
#include <QHash>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>

namespace tolvan {
namespace {

// The badge is 40 high and is painted 8 below the top of the row, which leaves 8 under it: 8 + 40
// + 8 = 56. Change the three together.
constexpr int kAltoDeFila = 56;

// ---- The model's rows, painted ----

QColor colorDeChat(const ChatElegible& c, const TolvanColors& t) {
    // A valid team colour wins. Otherwise the colour is picked from the name alone, and
    // indiceDeColor() has to return 0 to 4 because the palette has five entries.
    if (const auto propio = colorDeEquipoValido(c.equipoColor)) return *propio;
    const QColor paleta[] = {t.naranja, t.azul, t.magenta, t.verde, t.amarillo};
    return paleta[indiceDeColor(c.nombre)];
}

// A row painted from what it needs, computed once: the theme's colours (and their legible
// forms on the surface) and the fonts; only the row's own chat changes from one row to
// the next.
class FilaDeChatElegible : public QStyledItemDelegate {
public:
    explicit FilaDeChatElegible(QWidget* lista)
        : QStyledItemDelegate(lista),
          t_(TolvanColorsX::colors(lista)),
          inicial_(lista->font()),
          nombre_(lista->font()),
          chico_(lista->font()) {
        inicial_.setPixelSize(16);
        inicial_.setWeight(QFont::ExtraBold);
        nombre_.setPixelSize(15);
        nombre_.setWeight(QFont::DemiBold);
        chico_.setPixelSize(12);
    }

    // The rows take the list's width; only their height is their own.
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return {1, kAltoDeFila}; }

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        // The cast is unchecked, so this delegate works only on a view whose model is
        // ModeloDeChatsElegibles itself. With a proxy model in between, both the cast and the row
        // number would be wrong.
        const auto* modelo = static_cast<const ModeloDeChatsElegibles*>(index.model());
        const ChatElegible& chat = modelo->chatEn(index.row());
        const bool elegido = modelo->elegido(chat.id);
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        const QRect r = option.rect;
        // A chat that does not accept agents gets no hover colour, since a click on it does
        // nothing.
        if ((option.state & QStyle::State_MouseOver) && chat.permitido) p->fillRect(r, t_.superficieAlta);
        if (option.state & QStyle::State_HasFocus) {
            p->setPen(QPen(t_.acento, 2));
            p->setBrush(Qt::NoBrush);
            p->drawRoundedRect(QRectF(r).adjusted(3, 2, -3, -2), 10, 10);
        }
        pintarInsignia(*p, chat, QRectF(r.left() + 20, r.top() + 8, 40, 40));
        // The end: a check box, or a block icon for a chat that does not accept agents.
        const QRectF fin(r.right() - 20 - 22, r.top() + (r.height() - 22) / 2.0, 22, 22);
        if (chat.permitido) {
            const QRectF caja = fin.adjusted(2, 2, -2, -2);
            p->setPen(QPen(elegido ? t_.acento : t_.textoSecundario, 2));
            p->setBrush(elegido ? t_.acento : QColor(Qt::transparent));
            p->drawRoundedRect(caja, 4, 4);
            if (elegido) pintarIcono(*p, NombreDeIcono("check"), caja.adjusted(1, 1, -1, -1), t_.sobreAcento);
        } else {
            pintarIcono(*p, NombreDeIcono("block"), fin.adjusted(2, 2, -2, -2), t_.textoSecundario);
        }
        // The text gets what is left between the badge and the end mark, with 12 of space on each
        // side. In a row 400 wide starting at 0, right() is 399, so the mark starts at 357, the
        // text runs from 72 to 345 and is cut to 273.
        pintarTextos(*p, chat, r.left() + 20 + 40 + 12, static_cast<int>(fin.left()) - 12, r);
        p->restore();
    }

private:
    // The shape tells the kind of chat, a circle for a direct one and a rounded square for the
    // rest. A chat that is not allowed keeps its colour in a fainter fill, with the initial in the
    // secondary colour.
    void pintarInsignia(QPainter& p, const ChatElegible& chat, const QRectF& insignia) const {
        const QColor propio = colorDeChat(chat, t_);
        QColor relleno = propio;
        relleno.setAlphaF(chat.permitido ? 0.22f : 0.08f);
        p.setPen(Qt::NoPen);
        p.setBrush(relleno);
        if (chat.esDirecto())
            p.drawEllipse(insignia);
        else
            p.drawRoundedRect(insignia, 12, 12);
        p.setFont(inicial_);
        p.setPen(chat.permitido ? legible(propio) : t_.textoSecundario);
        p.drawText(insignia, Qt::AlignCenter, inicialDe(chat.nombre));
    }

    // Centres the name, or the name and the subtitle as one block, in the height of the row. With
    // line heights of 18 and 15 the block is 33, so the name starts at 11 and the subtitle at 29;
    // without a subtitle the name starts at 19.
    void pintarTextos(QPainter& p, const ChatElegible& chat, int x, int derecha, const QRect& r) const {
        const QString sub = subtituloDeChatElegible(chat);
        const int ancho = derecha - x;
        const QFontMetrics mn(nombre_), mc(chico_);
        const int alto = mn.height() + (sub.isEmpty() ? 0 : mc.height());
        int y = r.top() + (r.height() - alto) / 2;
        p.setFont(nombre_);
        p.setPen(chat.permitido ? t_.texto : t_.textoSecundario);
        p.drawText(QRect(x, y, ancho, mn.height()), Qt::AlignLeft | Qt::AlignVCenter,
                   mn.elidedText(chat.nombre, Qt::ElideRight, ancho));
        if (sub.isEmpty()) return;
        y += mn.height();
        p.setFont(chico_);
        p.setPen(t_.textoSecundario);
        p.drawText(QRect(x, y, ancho, mc.height()), Qt::AlignLeft | Qt::AlignVCenter,
                   mc.elidedText(sub, Qt::ElideRight, ancho));
    }

    // The colour made legible on the surface, worked out once per colour.
    QColor legible(const QColor& c) const {
        auto it = legibles_.find(c.rgba());
        if (it == legibles_.end()) it = legibles_.insert(c.rgba(), t_.legible(c, t_.superficie, 3));
        return *it;
    }

    TolvanColors t_;
    QFont inicial_;
    QFont nombre_;
    QFont chico_;
    // Mutable because paint() is const and fills it as new colours turn up. The key is the colour
    // alone, as the surface it is measured against is fixed in t_.
    mutable QHash<QRgb, QColor> legibles_;
};

// The list: a click or the space bar toggles the row.
class ListaDeChats : public QListView {
public:
    explicit ListaDeChats(QWidget* padre) : QListView(padre) {}

protected:
    // The space bar acts on the current row, which exists even though selection is turned off.
    // Returning without calling the base class keeps the view from also handling the key in its
    // own way; other keys go on to it.
    void keyPressEvent(QKeyEvent* e) override {
        if (e->key() == Qt::Key_Space && currentIndex().isValid()) {
            static_cast<ModeloDeChatsElegibles*>(model())->alternar(currentIndex().row());
            return;
        }
        QListView::keyPressEvent(e);
    }
};

// One quick filter: a fully rounded label that is chosen or not.
class ChipDeFiltro : public QAbstractButton {
public:
    ChipDeFiltro(const QString& texto, const QString& clave, QWidget* padre) : QAbstractButton(padre) {
        setText(texto);
        setObjectName(clave);
        setAccessibleName(texto);
        setCheckable(true);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
    }
    // The width is measured in bold, the weight of a chosen chip, although an unchosen one is
    // painted lighter. That way a chip does not change its width, and push its neighbours, when it
    // is pressed.
    QSize sizeHint() const override {
        QFont f = font();
        f.setPixelSize(13);
        f.setWeight(QFont::Bold);
        return {QFontMetrics(f).horizontalAdvance(text()) + 28, 44};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const TolvanColors t = TolvanColorsX::colors(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The painted pill is smaller than the area that takes the click: 44 high less 6.5 at each
        // end leaves 31. The half pixel at the sides keeps the outline inside the widget.
        const QRectF pastilla = QRectF(rect()).adjusted(0.5, 6.5, -0.5, -6.5);
        QColor fondo = t.superficieAlta;
        // A chosen chip is painted in two layers, first an opaque one in the surface colour and
        // then the translucent accent, so that the tint does not depend on what lies behind the
        // chip.
        if (isChecked()) {
            QColor tinte = t.acento;
            tinte.setAlphaF(0.16f);
            fondo = t.superficie;
            p.setPen(Qt::NoPen);
            p.setBrush(fondo);
            p.drawRoundedRect(pastilla, pastilla.height() / 2, pastilla.height() / 2);
            fondo = tinte;
        }
        p.setBrush(fondo);
        p.setPen(QPen(isChecked() ? t.acento : t.divisor, hasFocus() ? 2 : 1));
        p.drawRoundedRect(pastilla, pastilla.height() / 2, pastilla.height() / 2);
        QFont f = font();
        f.setPixelSize(13);
        f.setWeight(isChecked() ? QFont::Bold : QFont::Medium);
        p.setFont(f);
        p.setPen(isChecked() ? t.legible(t.acento, t.superficie, 4.5) : t.texto);
        p.drawText(rect(), Qt::AlignCenter, text());
    }
};

void ponerTexto(QLabel* l, const QString& texto) {
    if (l->text() != texto) l->setText(texto);
}

const char* nombreDe(FiltroDeChats f) {
    switch (f) {
        case FiltroDeChats::recientes:
            return "recientes";
        case FiltroDeChats::fijados:
            return "fijados";
        case FiltroDeChats::equipos:
            return "equipos";
        case FiltroDeChats::directos:
            return "directos";
    }
    return "";
}

}  // namespace

// ---- ModeloDeChatsElegibles ----

ModeloDeChatsElegibles::ModeloDeChatsElegibles(QObject* parent) : QAbstractListModel(parent) {}

void ModeloDeChatsElegibles::cargar(std::vector<ChatElegible> chats) {
    beginResetModel();
    todos_ = std::move(chats);
    planos_.clear();
    planos_.reserve(todos_.size());
    orden_.clear();
    elegidos_.clear();
    cargados_.clear();
    visibles_.clear();
    for (size_t i = 0; i < todos_.size(); ++i) {
        planos_.push_back(plano(todos_[i].nombre));
        visibles_.push_back(static_cast<int>(i));
        // An id that comes twice in the answer is added once, so orden_ has no duplicates and the
        // counter is not inflated.
        if (todos_[i].elegido && !elegidos_.contains(todos_[i].id)) {
            orden_.push_back(todos_[i].id);
            elegidos_.insert(todos_[i].id);
            cargados_.insert(todos_[i].id);
        }
    }
    endResetModel();
    // Sent after the reset has ended, so that listeners find a complete model.
    Q_EMIT eleccionCambiada();
}

void ModeloDeChatsElegibles::filtrar(const QString& busqueda, std::optional<FiltroDeChats> filtro, int64_t ahora) {
    const QString buscada = plano(busqueda.trimmed());
    std::vector<int> nuevos;
    nuevos.reserve(todos_.size());
    for (size_t i = 0; i < todos_.size(); ++i) {
        // The name's plain form is kept: only the filter runs per keystroke.
        if (!buscada.isEmpty() && !planos_[i].contains(buscada)) continue;
        // The search text is passed empty because the name was already compared on the line above,
        // using its stored plain form.
        if (!chatVisible(todos_[i], QString(), filtro, ahora)) continue;
        nuevos.push_back(static_cast<int>(i));
    }
    // Resetting the model makes the view lose its current row, so it is avoided when a keystroke
    // leaves the same rows visible.
    if (nuevos == visibles_) return;
    beginResetModel();
    visibles_ = std::move(nuevos);
    endResetModel();
}

int ModeloDeChatsElegibles::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(visibles_.size());
}

// The delegate does not come through here: it reads the chat and its choice directly from the
// model. These roles serve other readers, such as accessibility tools, which get the name and the
// subtitle.
QVariant ModeloDeChatsElegibles::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const ChatElegible& c = chatEn(index.row());
    switch (role) {
        case Qt::DisplayRole:
        case Qt::AccessibleTextRole:
            return c.nombre;
        case Qt::AccessibleDescriptionRole:
            return subtituloDeChatElegible(c);
        case rolElegido:
            return elegidos_.contains(c.id);
        default:
            return {};
    }
}

const ChatElegible& ModeloDeChatsElegibles::chatEn(int fila) const {
    return todos_.at(static_cast<size_t>(visibles_.at(static_cast<size_t>(fila))));
}

std::vector<QString> ModeloDeChatsElegibles::idsVisibles() const {
    std::vector<QString> r;
    for (int i : visibles_) r.push_back(todos_[static_cast<size_t>(i)].id);
    return r;
}

bool ModeloDeChatsElegibles::hayCambios() const {
    // Both sides are sets, so the order of picking does not count as a change. The qualified name
    // is needed because the member function hides the free one.
    return tolvan::hayCambios(std::set<QString>(orden_.begin(), orden_.end()), cargados_);
}

// After loading, the choice changes only here, which keeps elegidos_ and orden_ in step. The early
// return stops a second insertion of the same id into orden_. No signal is sent, so the caller
// must announce the change.
void ModeloDeChatsElegibles::poner(const QString& id, bool elegir) {
    if (elegir == elegidos_.contains(id)) return;
    if (elegir) {
        elegidos_.insert(id);
        orden_.push_back(id);
    } else {
        elegidos_.remove(id);
        std::erase(orden_, id);
    }
}

void ModeloDeChatsElegibles::alternar(int fila) {
    if (fila < 0 || fila >= rowCount()) return;
    const ChatElegible& c = chatEn(fila);
    // A chat that does not accept agents cannot be switched either way; if it arrived already
    // chosen, it remains so.
    if (!c.permitido) return;
    poner(c.id, !elegidos_.contains(c.id));
    const QModelIndex i = index(fila);
    // Two signals for two readers: dataChanged makes the view repaint this row, and
    // eleccionCambiada makes the page update its counter and buttons.
    Q_EMIT dataChanged(i, i, {rolElegido});
    Q_EMIT eleccionCambiada();
}

// Counts, among the visible rows, the chats that accept agents and how many of those are chosen.
// Five visible rows with one blocked and two chosen give {4, 2}.
std::pair<size_t, size_t> ModeloDeChatsElegibles::permitidosVisibles() const {
    size_t permitidos = 0, elegidos = 0;
    for (int i : visibles_) {
        const ChatElegible& c = todos_[static_cast<size_t>(i)];
        if (!c.permitido) continue;
        ++permitidos;
        if (elegidos_.contains(c.id)) ++elegidos;
    }
    return {permitidos, elegidos};
}

void ModeloDeChatsElegibles::elegirVisibles() {
    const auto [permitidos, elegidos] = permitidosVisibles();
    if (permitidos == 0) return;
    // The button removes only when all the allowed visible chats are already chosen; otherwise it
    // completes them. From {4, 2} it adds the other two, and from {4, 4} it takes out the four.
    // Hidden chats keep their state in both cases.
    const bool quitar = elegidos == permitidos;
    for (int i : visibles_) {
        const ChatElegible& c = todos_[static_cast<size_t>(i)];
        if (c.permitido) poner(c.id, !quitar);
    }
    if (rowCount() > 0) Q_EMIT dataChanged(index(0), index(rowCount() - 1), {rolElegido});
    // Sent once after the loop, so the page refreshes one time rather than once per chat.
    Q_EMIT eleccionCambiada();
}

// ---- ElegirChatsPage ----

ElegirChatsPage::ElegirChatsPage(AccesoDelegado acceso, std::shared_ptr<AgentesRepository> repositorio, Clock& reloj,
                                 QWidget* parent)
    : QWidget(parent), acceso_(std::move(acceso)), repositorio_(std::move(repositorio)), reloj_(reloj) {
    setObjectName(QStringLiteral("elegir-chats"));
    // The model comes first because construirCuerpo() connects the list and the bulk button to it.
    modelo_ = new ModeloDeChatsElegibles(this);
    auto* columna = new QVBoxLayout(this);
    columna->setContentsMargins(0, 0, 0, 0);
    columna->setSpacing(0);
    columna->addWidget(construirBarra());
    // The order of the pages is fixed, since _cargar() selects them by number: 0 is the loading
    // indicator, 1 the error and 2 the body.
    estados_ = new QStackedWidget(this);
    auto* cargando = new QWidget(estados_);
    auto* centro = new QVBoxLayout(cargando);
    centro->addWidget(new IndicadorDeCarga(cargando), 0, Qt::AlignCenter);
    estados_->addWidget(cargando);
    error_ = agentes::texto(QString(), 14, estados_, 400, agentes::Tinta::secundario);
    error_->setObjectName(QStringLiteral("error-chats"));
    error_->setAlignment(Qt::AlignCenter);
    error_->setContentsMargins(24, 24, 24, 24);
    estados_->addWidget(error_);
    estados_->addWidget(construirCuerpo());
    columna->addWidget(estados_, 1);
    pie_ = construirPie();
    pie_->hide();
    columna->addWidget(pie_);
    connect(modelo_, &ModeloDeChatsElegibles::eleccionCambiada, this, &ElegirChatsPage::refrescar);
    // Has to be the last step: the coroutine starts running inside this call, and it uses the
    // model, the stack, the error label and the footer created above.
    _cargar();
}

ElegirChatsPage::~ElegirChatsPage() = default;

QCoro::Task<std::optional<int64_t>> ElegirChatsPage::abrir(QWidget* contexto, AccesoDelegado acceso,
                                                           std::shared_ptr<AgentesRepository> repositorio,
                                                           Clock& reloj) {
    // Shared between this coroutine and the handler below. It stays empty unless the page reports
    // a save, so leaving with the back button returns nothing, which differs from a save of 0
    // chats.
    auto resultado = std::make_shared<std::optional<int64_t>>();
    CapaModal::Opciones o;
    o.forma = CapaModal::Forma::pagina;
    o.clave = QStringLiteral("pagina-elegir-chats");
    o.fondo = TolvanColorsX::colors(contexto).fondo;
    CapaModal* capa = CapaModal::abrir(contexto, o, [&](QWidget* tarjeta) -> QWidget* {
        auto* pagina = new ElegirChatsPage(acceso, repositorio, reloj, tarjeta);
        QObject::connect(pagina, &ElegirChatsPage::guardado, pagina, [pagina, resultado](int64_t n) {
            *resultado = n;
            // The count is stored before closing, because the close is what lets the waiting
            // coroutine go on and read it.
            if (CapaModal* c = CapaModal::de(pagina)) c->cerrar(true);
        });
        QObject::connect(pagina, &ElegirChatsPage::volver, pagina, [pagina] {
            if (CapaModal* c = CapaModal::de(pagina)) c->cerrar();
        });
        return pagina;
    });
    if (!capa) co_return std::nullopt;
    auto espera = capa->resultado();
    co_await espera;
    co_return *resultado;
}

QWidget* ElegirChatsPage::construirBarra() {
    const TolvanColors t = TolvanColorsX::colors(parentWidget());
    auto* barra = new QWidget(this);
    barra->setObjectName(QStringLiteral("barra-elegir-chats"));
    // A plain child widget does not paint its background by itself. Without this flag the surface
    // colour set in the palette would not be seen.
    barra->setAutoFillBackground(true);
    QPalette pal = barra->palette();
    pal.setColor(QPalette::Window, t.superficie);
    barra->setPalette(pal);
    auto* fila = new QHBoxLayout(barra);
    fila->setContentsMargins(4, 6, 16, 6);
    auto* atras = agentes::botonDeIcono(NombreDeIcono("arrow_back"), QStringLiteral("elegir-chats-volver"),
                                        QStringLiteral("Volver"), barra);
    connect(atras, &QToolButton::clicked, this, &ElegirChatsPage::volver);
    fila->addWidget(atras);
    auto* textos = new QVBoxLayout;
    textos->setSpacing(0);
    auto* titulo = agentes::texto(QStringLiteral("Elegir chats"), 17, barra, 700);
    titulo->setWordWrap(false);
    textos->addWidget(titulo);
    QString sub = acceso_.etiqueta;
    // The host is optional and is added after the name, as in "name · host".
    if (acceso_.clienteHost) sub += QStringLiteral(" · ") + *acceso_.clienteHost;
    auto* subtitulo = agentes::texto(sub, 12, barra, 400, agentes::Tinta::secundario);
    subtitulo->setObjectName(QStringLiteral("elegir-chats-agente"));
    subtitulo->setWordWrap(false);
    textos->addWidget(subtitulo);
    fila->addLayout(textos, 1);
    return barra;
}

// Long: one straight build of the page's body, top to bottom in the order it shows.
QWidget* ElegirChatsPage::construirCuerpo() {
    const TolvanColors t = TolvanColorsX::colors(parentWidget());
    auto* cuerpo = new QWidget(estados_);
    auto* col = new QVBoxLayout(cuerpo);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    auto* cabecera = new QWidget(cuerpo);
    cabecera->setAutoFillBackground(true);
    QPalette pal = cabecera->palette();
    pal.setColor(QPalette::Window, t.superficie);
    cabecera->setPalette(pal);
    auto* cab = new QVBoxLayout(cabecera);
    cab->setContentsMargins(16, 4, 16, 4);
    cab->setSpacing(4);
    busqueda_ = new QLineEdit(cabecera);
    busqueda_->setObjectName(QStringLiteral("buscar-chats"));
    busqueda_->setAccessibleName(QStringLiteral("Buscar chats"));
    busqueda_->setPlaceholderText(QStringLiteral("Buscar chats…"));
    // The border grows from 1 to 2 on focus and the padding shrinks by 1, so the text does not
    // move: 1 + 11 and 2 + 10 both give 12 vertically, 1 + 16 and 2 + 15 both give 17 at the
    // sides.
    busqueda_->setStyleSheet(QStringLiteral("QLineEdit { background: %1; color: %3; border: 1px solid %1;"
                                            " border-radius: 20px; padding: 11px 16px; font-size: 14px; }"
                                            "QLineEdit:focus { border: 2px solid %2; padding: 10px 15px; }")
                                 .arg(t.superficieAlta.name(), t.acento.name(), t.texto.name()));
    piezas::ponerLupa(busqueda_);
    connect(busqueda_, &QLineEdit::textChanged, this, &ElegirChatsPage::refiltrar);
    cab->addWidget(busqueda_);
    auto* chips = new QWidget(cabecera);
    auto* filaChips = new QHBoxLayout(chips);
    filaChips->setContentsMargins(0, 0, 0, 0);
    filaChips->setSpacing(8);
    // The order matters: refrescar() treats the position of a chip as the numeric value of its
    // filter. A new filter has to be added at the matching place here and in nombreDe().
    const std::pair<FiltroDeChats, QString> filtros[] = {{FiltroDeChats::recientes, QStringLiteral("Recientes")},
                                                         {FiltroDeChats::fijados, QStringLiteral("Fijados")},
                                                         {FiltroDeChats::equipos, QStringLiteral("Equipos")},
                                                         {FiltroDeChats::directos, QStringLiteral("Directos")}};
    for (const auto& [filtro, rotulo] : filtros) {
        auto* chip = new ChipDeFiltro(rotulo, QStringLiteral("filtro-") + QLatin1String(nombreDe(filtro)), chips);
        // Pressing the chip of the current filter removes the filter; pressing another replaces
        // it. The value is copied into the handler because the loop variable is gone by the time
        // of the click.
        connect(chip, &QAbstractButton::clicked, this,
                [this, f = filtro] { setFiltro(filtro_ == f ? std::nullopt : std::optional<FiltroDeChats>(f)); });
        chips_.push_back(chip);
        filaChips->addWidget(chip);
    }
    filaChips->addStretch(1);
    auto* desliza = new QScrollArea(cabecera);
    desliza->setWidget(chips);
    // Must come after setWidget(), which turns the automatic background on for the widget it
    // receives. Before it, this line would be undone.
    chips->setAutoFillBackground(false);
    desliza->viewport()->setAutoFillBackground(false);
    desliza->setWidgetResizable(true);
    desliza->setFrameShape(QFrame::NoFrame);
    desliza->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    desliza->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // A chip is 44 high and the row has no margins, so the strip is 56 high. The fixed value keeps
    // the scroll area from taking more height from the list.
    desliza->setFixedHeight(chips->sizeHint().height() + 12);
    cab->addWidget(desliza);
    col->addWidget(cabecera);

    auto* lineaDeCuenta = new QHBoxLayout;
    lineaDeCuenta->setContentsMargins(20, 6, 12, 2);
    cuenta_ = agentes::texto(QString(), 13, cuerpo, 600, agentes::Tinta::secundario);
    cuenta_->setObjectName(QStringLiteral("cuenta-de-chats"));
    cuenta_->setWordWrap(false);
    lineaDeCuenta->addWidget(cuenta_, 1);
    masivo_ = agentes::boton(QString(), QStringLiteral("elegir-visibles"), QStringLiteral("texto"), cuerpo);
    // The button talks to the model alone; the page hears of the result through eleccionCambiada.
    connect(masivo_, &QPushButton::clicked, modelo_, &ModeloDeChatsElegibles::elegirVisibles);
    lineaDeCuenta->addWidget(masivo_);
    col->addLayout(lineaDeCuenta);

    // refrescar() picks between the two by number, so the list must be added first, as 0, and the
    // message for an empty result second, as 1.
    listaOVacio_ = new QStackedWidget(cuerpo);
    lista_ = new ListaDeChats(listaOVacio_);
    lista_->setObjectName(QStringLiteral("lista-de-chats-elegibles"));
    lista_->setAccessibleName(QStringLiteral("Chats"));
    lista_->setModel(modelo_);
    lista_->setItemDelegate(new FilaDeChatElegible(lista_));
    // Valid because sizeHint() gives the same height for each row. If rows ever differ, this has
    // to go, as the view measures one and applies it to the rest.
    lista_->setUniformItemSizes(true);
    lista_->setMouseTracking(true);
    lista_->setFrameShape(QFrame::NoFrame);
    // What is chosen lives in the model, not in the view's selection, so filtering or resetting
    // the view cannot lose it.
    lista_->setSelectionMode(QAbstractItemView::NoSelection);
    lista_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    lista_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    lista_->viewport()->setAutoFillBackground(false);
    lista_->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    connect(lista_, &QListView::clicked, this, [this](const QModelIndex& i) { modelo_->alternar(i.row()); });
    listaOVacio_->addWidget(lista_);
    auto* vacio =
        agentes::texto(QStringLiteral("Ningún chat con ese filtro"), 14, listaOVacio_, 400, agentes::Tinta::secundario);
    vacio->setObjectName(QStringLiteral("sin-chats-visibles"));
    vacio->setAlignment(Qt::AlignCenter);
    listaOVacio_->addWidget(vacio);
    col->addWidget(listaOVacio_, 1);
    return cuerpo;
}

QWidget* ElegirChatsPage::construirPie() {
    const TolvanColors t = TolvanColorsX::colors(parentWidget());
    auto* pie = new QWidget(this);
    pie->setObjectName(QStringLiteral("pie-elegir-chats"));
    pie->setAutoFillBackground(true);
    QPalette pal = pie->palette();
    pal.setColor(QPalette::Window, t.superficie);
    pie->setPalette(pal);
    auto* col = new QVBoxLayout(pie);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    col->addWidget(agentes::divisor(pie));
    auto* fila = new QHBoxLayout;
    fila->setContentsMargins(20, 10, 16, 10);
    contador_ = new QLabel(pie);
    contador_->setObjectName(QStringLiteral("contador-elegidos"));
    // refrescar() writes this label as HTML, to give the count and the rest of the text different
    // styles.
    contador_->setTextFormat(Qt::RichText);
    fila->addWidget(contador_, 1);
    guardar_ =
        agentes::boton(QStringLiteral("Guardar"), QStringLiteral("guardar-chats"), QStringLiteral("relleno"), pie);
    connect(guardar_, &QPushButton::clicked, this, [this] { _guardar(); });
    fila->addWidget(guardar_);
    col->addLayout(fila);
    return pie;
}

// Before the chats are loaded the filter is just remembered; _cargar() calls refiltrar() at its
// end and applies it then.
void ElegirChatsPage::setFiltro(std::optional<FiltroDeChats> filtro) {
    filtro_ = filtro;
    refiltrar();
}

void ElegirChatsPage::refiltrar() {
    if (!cargada_) return;
    modelo_->filtrar(busqueda_->text(), filtro_, reloj_.now());
    // Called explicitly because filtering does not send eleccionCambiada, yet it changes the line
    // with the number of visible chats, the bulk button and the message for an empty list.
    refrescar();
}

QString ElegirChatsPage::lineaDeCuenta() const {
    // A search of blanks alone does not count as a filter here, in agreement with filtrar(), which
    // trims the text too.
    return tolvan::lineaDeCuenta(modelo_->visibles(), filtro_.has_value() || !busqueda_->text().trimmed().isEmpty());
}

ContadorDeElegidos ElegirChatsPage::contador() const {
    // Counts over all the chats, not the visible ones, so the number does not move while the user
    // searches.
    return contadorDeElegidos(modelo_->eleccion().size(), modelo_->todos().size());
}

std::optional<BotonMasivo> ElegirChatsPage::masivo() const {
    const auto [permitidos, elegidos] = modelo_->permitidosVisibles();
    return botonMasivo(permitidos, elegidos);
}

void ElegirChatsPage::refrescar() {
    if (!cargada_) return;
    // A pressed chip has already toggled itself, and this sets them all again from filtro_, which
    // leaves at most one checked. With a filter whose value is 2, only chips_[2] is. setChecked()
    // does not emit clicked, so this does not come back to setFiltro().
    for (size_t i = 0; i < chips_.size(); ++i) chips_[i]->setChecked(filtro_ && static_cast<size_t>(*filtro_) == i);
    // Each keystroke comes here: texts change only when they differ, so that nothing is laid
    // out again for nothing.
    ponerTexto(cuenta_, lineaDeCuenta());
    const auto boton = masivo();
    masivo_->setVisible(boton.has_value());
    if (boton && masivo_->text() != boton->texto) {
        masivo_->setText(boton->texto);
        masivo_->setAccessibleName(boton->texto);
    }
    listaOVacio_->setCurrentIndex(modelo_->visibles() == 0 ? 1 : 0);
    const ContadorDeElegidos c = contador();
    const QColor resto = c.excedido ? agentes::colorDe(agentes::Tinta::peligro, this)
                                    : agentes::colorDe(agentes::Tinta::secundario, this);
    // The label reads HTML, so the texts are escaped. The three values go in one arg() call, which
    // keeps a percent sign inside one of them from being taken for a placeholder.
    ponerTexto(contador_, QStringLiteral("<b>%1</b><span style=\"color:%2\">%3</span>")
                              .arg(c.cuenta.toHtmlEscaped(), resto.name(), c.resto.toHtmlEscaped()));
    contador_->setAccessibleName(c.cuenta + c.resto);
    const QString guardar = guardando_ ? QStringLiteral("Guardando…") : QStringLiteral("Guardar");
    if (guardar_->text() != guardar) guardar_->setText(guardar);
    // Saving needs three things: no save under way, a choice that differs from the loaded one, and
    // a count that is not over the limit. Going back to the original choice disables the button
    // again.
    guardar_->setEnabled(!guardando_ && modelo_->hayCambios() && !c.excedido);
}

// Brings the chats once, when the page is created. On failure the error page stays, the footer
// remains hidden and cargada_ is still false, so neither filtering nor saving does anything.
QCoro::Task<void> ElegirChatsPage::_cargar() {
    QPointer<ElegirChatsPage> vivo(this);
    auto repositorio = repositorio_;
    const QString id = acceso_.id;
    auto pedido = agentes::intentar(repositorio->chatsDelAgente(id));
    agentes::Intento<std::vector<ChatElegible>> r = co_await pedido;
    if (!vivo) co_return;
    if (r.error) {
        error_->setText(QStringLiteral("No se pudieron traer tus chats: ") + agentes::mensajeDe(r.error));
        estados_->setCurrentIndex(1);
        co_return;
    }
    // Filling the model sends eleccionCambiada while cargada_ is still false, so refrescar()
    // ignores that signal. The visible parts are brought up to date below, once the flag is set.
    modelo_->cargar(std::move(*r.valor));
    cargada_ = true;
    estados_->setCurrentIndex(2);
    pie_->show();
    refiltrar();
    refrescar();
}

QCoro::Task<void> ElegirChatsPage::_guardar() {
    if (guardando_ || !cargada_) co_return;
    QPointer<ElegirChatsPage> vivo(this);
    auto repositorio = repositorio_;
    guardando_ = true;
    // Shows "Guardando…" and disables the button for the length of the request.
    refrescar();
    QStringList ids;
    // The ids go out in the order of picking and include the chosen chats that the current filter
    // hides.
    for (const QString& id : modelo_->eleccion()) ids << id;
    // Counted before the wait, so the number reported at the end is that of the ids sent, even if
    // the choice changes while the request runs.
    const int64_t cuantos = ids.size();
    auto pedido = agentes::intentarSinRespuesta(repositorio->guardarChatsDelAgente(acceso_.id, ids));
    const agentes::Intento<bool> r = co_await pedido;
    const std::exception_ptr error = r.error;
    if (!vivo) co_return;
    if (error) {
        // The choice and cargados_ are left as they were, so the button is enabled again and the
        // user can retry.
        guardando_ = false;
        refrescar();
        agentes::avisar(this, QStringLiteral("No se pudo guardar: ") + agentes::mensajeDe(error));
        co_return;
    }
    // guardando_ stays true on success: the handler in abrir() closes the page on this signal, and
    // a second save must not start meanwhile.
    Q_EMIT guardado(cuantos);
}

}  // namespace tolvan
