#include "features/workspace/presentation/widgets/navegador/lista_del_navegador.h"

#include "features/workspace/presentation/widgets/navegador/fila_del_navegador.h"
#include "features/workspace/presentation/widgets/navegador/vista_por_estado.h"
#include "core/ui/vistas/cerca_de_la_vista.h"

#include <QEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>

#include <algorithm>
#include <set>

namespace tolvan {

ListaDelNavegador::ListaDelNavegador(VistaPorEstado& vista, std::vector<QString> claves, QScrollArea* area,
                                     QWidget* parent)
    : QWidget(parent), vista_(vista), claves_(std::move(claves)), area_(area) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    estimar(anchoDeFila());
    setFixedHeight(arribas_.back());
    if (area) {
        connect(area->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { colocar(); });
        area->viewport()->installEventFilter(this);
    }
    // The rows at the top are there at once, before the page is laid out.
    colocar();
}

QSize ListaDelNavegador::sizeHint() const { return {width() > 0 ? width() : 320, arribas_.back()}; }

// Before the page is laid out the list has no width yet, nor has the page's viewport: the
// page's own width, less its frame, the scroll bar that a list taller than the page will
// bring, and the page's insets. Every row is estimated at that width, so a wrong guess costs
// a second pass over all of them when the list gets its width.
int ListaDelNavegador::anchoDeFila() const {
    // (A widget never resized has Qt's default width, not the layout's.)
    if (testAttribute(Qt::WA_Resized)) return width();
    if (!area_) return std::max(100, vista_.width() - 32);
    int ancho = area_->width() - 2 * area_->frameWidth();
    const QScrollBar* barra = area_->verticalScrollBar();
    const bool barraAparte = area_->verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff &&
                             !barra->style()->styleHint(QStyle::SH_ScrollBar_Transient, nullptr, barra);
    const bool masAltaQueLaPagina = area_->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOn ||
                                    qint64(claves_.size()) * kAltoSupuesto > area_->height();
    if (barraAparte && masAltaQueLaPagina) ancho -= barra->sizeHint().width();
    return std::max(100, ancho - 32);
}

void ListaDelNavegador::estimar(int ancho) {
    ancho_ = ancho;
    const std::size_t n = claves_.size();
    altos_.assign(n, 0);
    exactos_.assign(n, 0);
    // The rows already made are measured again at the new width; their mean height stands
    // in for the rows the embedding screen gives no estimate of.
    qint64 medidos = 0;
    for (auto& [indice, fila] : filas_) {
        const std::size_t i = std::size_t(indice.toInt());
        altos_[i] = fila->heightForWidth(ancho);
        exactos_[i] = 1;
        medidos += altos_[i];
    }
    const auto hechas = qint64(filas_.size());
    const int supuesto = hechas == 0 ? kAltoSupuesto : int((medidos + hechas / 2) / hechas);
    for (std::size_t i = 0; i < n; ++i) {
        if (exactos_[i]) continue;
        const std::optional<int> alto = vista_.anfitrion().altoEstimado(claves_[i], ancho);
        altos_[i] = alto ? *alto + FilaDelNavegador::kEspacio : supuesto;
    }
    arribas_.assign(n + 1, 0);
    sumarDesde(0);
}

// A new width is taken on the next turn of the event loop, the rows made measured and the
// others estimated again then, if the width is still new: a page being laid out passes
// through its width without the scroll bar first, and its rows keep the width they had
// meanwhile.
void ListaDelNavegador::pedirAncho() {
    if (anchoPendiente_) return;
    anchoPendiente_ = true;
    QTimer::singleShot(0, this, [this] {
        anchoPendiente_ = false;
        const int ancho = anchoDeFila();
        if (ancho == ancho_) return;
        estimar(ancho);
        colocar();
    });
}

void ListaDelNavegador::sumarDesde(std::size_t i) {
    for (; i < altos_.size(); ++i) arribas_[i + 1] = arribas_[i] + altos_[i];
}

void ListaDelNavegador::colocar() {
    if (colocando_) return;
    colocando_ = true;
    if (anchoDeFila() != ancho_) pedirAncho();
    const int ancho = ancho_;
    const QWidget* visor = area_ ? area_->viewport() : nullptr;
    // Until the page is in its window, the rows from the top.
    const bool conVista = visor && visor->height() > 0 && visor->window() == window();
    const auto [desde, hasta] = conVista ? franjaCercaDeLaVista(*this, visor, {0, kSinVista}) : std::pair{0, kSinVista};
    std::set<QString> quedan;
    bool hizoAlguna = false;
    // The first row whose bottom lies below the band's top, then on to the band's bottom.
    std::size_t i = std::size_t(std::upper_bound(arribas_.begin() + 1, arribas_.end(), desde) - arribas_.begin() - 1);
    for (; i < claves_.size() && arribas_[i] <= hasta; ++i) {
        const QString indice = QString::number(i);
        FilaDelNavegador*& fila = filas_[indice];
        if (!fila) {
            fila = vista_._fila(claves_[i], this);
            hizoAlguna = true;
        }
        if (!exactos_[i]) {
            const int alto = fila->heightForWidth(ancho);
            exactos_[i] = 1;
            if (alto != altos_[i]) {
                altos_[i] = alto;
                sumarDesde(i);
            }
        }
        quedan.insert(indice);
    }
    // The row being dragged stays until the drag ends (the drag holds on to it).
    if (const std::optional<QString>& arrastrada = vista_.arrastrada())
        for (const auto& [indice, fila] : filas_)
            if (fila->clave() == *arrastrada) quedan.insert(indice);
    soltarLasDemas(filas_, quedan);
    for (const auto& [indice, fila] : filas_) {
        const std::size_t k = std::size_t(indice.toInt());
        const QRect caja(0, arribas_[k], ancho, altos_[k]);
        if (fila->geometry() != caja) fila->setGeometry(caja);
        if (!fila->isVisible()) fila->show();
    }
    if (hizoAlguna) ordenarFoco();
    if (height() != arribas_.back()) setFixedHeight(arribas_.back());
    colocando_ = false;
}

// The keys go through the page's cards top to bottom, whatever order they were made in: each
// list's rows in order, the lists (a page's sections have one each) in the page's order, all
// right after the page itself. A row takes no focus: its card does.
void ListaDelNavegador::ordenarFoco() {
    QWidget* pagina = area_ ? area_->widget() : nullptr;
    if (!pagina) pagina = this;
    std::vector<QWidget*> tarjetas;
    for (const ListaDelNavegador* lista : pagina->findChildren<ListaDelNavegador*>())
        for (const FilaDelNavegador* fila : lista->filasHechas())
            if (QWidget* t = fila->tarjeta(); t && (t->focusPolicy() & Qt::TabFocus)) tarjetas.push_back(t);
    if (tarjetas.empty()) return;
    if (area_ && (area_->focusPolicy() & Qt::TabFocus)) QWidget::setTabOrder(area_, tarjetas.front());
    for (std::size_t k = 1; k < tarjetas.size(); ++k) QWidget::setTabOrder(tarjetas[k - 1], tarjetas[k]);
}

std::vector<FilaDelNavegador*> ListaDelNavegador::filasHechas() const {
    std::vector<FilaDelNavegador*> hechas;
    for (const auto& [indice, fila] : filas_) hechas.push_back(fila);
    std::sort(hechas.begin(), hechas.end(),
              [](const FilaDelNavegador* a, const FilaDelNavegador* b) { return a->y() < b->y(); });
    return hechas;
}

FilaDelNavegador* ListaDelNavegador::fila(const QString& clave) const {
    for (const auto& [indice, fila] : filas_)
        if (fila->clave() == clave) return fila;
    return nullptr;
}

void ListaDelNavegador::resizeEvent(QResizeEvent*) { colocar(); }

bool ListaDelNavegador::eventFilter(QObject* objeto, QEvent* evento) {
    if (area_ && objeto == area_->viewport() && evento->type() == QEvent::Resize) colocar();
    return QWidget::eventFilter(objeto, evento);
}

}  // namespace tolvan
