#pragma once

// The chat-filter dialogs: `FiltroDeChatsDialog` creates or edits an own filter (a name of up
// to 30 characters with emoji at the caret, and the contacts it covers); `OrdenarFiltrosDialog`
// orders the filter bar, takes app entries off it, flags own filters for deletion and puts
// entries back. Both are the content of a modal layer and only close with a plain result;
// the filter bar passes it on to the controller.

#include "features/workspace/presentation/viewmodels/reglas_de_filtros.h"

#include <QListWidget>
#include <QPointer>
#include <QWidget>
#ifndef Q_MOC_RUN
#include <qcoro/qcorotask.h>
#endif

#include <optional>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace tolvan {

class WorkspaceController;

class FiltroDeChatsDialog : public QWidget {
    Q_OBJECT

public:
    FiltroDeChatsDialog(std::vector<ContactoDeFiltro> contactos, QString nombreInicial, QStringList idsIniciales,
                        bool editando, QWidget* parent = nullptr);

    QLineEdit* campoDeNombre() const { return nombre_; }
    QLineEdit* campoDeBusqueda() const { return busqueda_; }
    const QStringList& elegidos() const { return elegidos_; }
    // Puts the emoji at the name's caret (in place of its selection), unless the name would
    // pass 30 characters.
    void insertarEmoji(const QString& emoji);
    // Opens the emoji picker under the emoji button; answers the picker.
    QWidget* elegirEmoji();
    // Ticks or unticks a contact by its key.
    void alternar(const QString& clave, bool elegido);
    // The result the save button closes with, or nothing while it is disabled.
    std::optional<DatosDeFiltro> resultado() const;

private:
    void redibujar();
    void llenarContactos();
    QWidget* filaDeContacto(const ContactoDeFiltro& c);
    void guardar();

    std::vector<ContactoDeFiltro> contactos_;
    QStringList elegidos_;
    QString nombreValido_;
    QLineEdit* nombre_ = nullptr;
    QLineEdit* busqueda_ = nullptr;
    QLabel* cuantos_ = nullptr;
    QListWidget* lista_ = nullptr;
    QLabel* sinContactos_ = nullptr;
    QPushButton* guardar_ = nullptr;
    QToolButton* botonDeEmoji_ = nullptr;
};

// The order dialog's reorderable list: a row is dragged only by its handle (the child named
// "orden-asa"); a press anywhere else in the row starts no drag.
class ListaDeOrden : public QListWidget {
    Q_OBJECT

public:
    using QListWidget::QListWidget;
    // Whether a press at that point of the viewport lies on a row's handle.
    bool esAsa(const QPoint& punto) const;

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void startDrag(Qt::DropActions acciones) override;

private:
    bool desdeElAsa_ = false;
};

class OrdenarFiltrosDialog : public QWidget {
    Q_OBJECT

public:
    OrdenarFiltrosDialog(WorkspaceController& controlador, QWidget* parent = nullptr);

    OrdenDeFiltros& orden() { return orden_; }
    ListaDeOrden* lista() const { return lista_; }
    // Builds the rows and chips again from the working order.
    void redibujar();

private:
    QString etiquetaDe(const QString& clave) const;

    QPointer<WorkspaceController> controlador_;
    OrdenDeFiltros orden_;
    ListaDeOrden* lista_ = nullptr;
    QLabel* soloTodos_ = nullptr;
    QWidget* secciones_ = nullptr;
    QVBoxLayout* columnaDeSecciones_ = nullptr;
};

// `mostrarFiltroDeChats`: the create or edit dialog over the controller's contacts (maps);
// nothing when cancelled or dismissed.
QCoro::Task<std::optional<DatosDeFiltro>> mostrarFiltroDeChats(QWidget* contexto,
                                                               std::vector<ContactoDeFiltro> contactos,
                                                               QString nombreInicial = {},
                                                               QStringList idsIniciales = {}, bool editando = false);
// `mostrarOrdenarFiltros`: the order dialog; nothing when cancelled or dismissed.
QCoro::Task<std::optional<BarraDeFiltros>> mostrarOrdenarFiltros(QWidget* contexto, WorkspaceController& controlador);

}  // namespace tolvan
