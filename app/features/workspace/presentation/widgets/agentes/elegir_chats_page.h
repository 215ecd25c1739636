#pragma once

// The full page where the user chooses the chats an assistant's grant may read: the chats
// the server offers for it, a search that ignores accents and case, four quick filters, a
// bulk choice of the visible chats and a cap of 300. The list is virtual: only the rows in
// view are painted, and a keystroke filters the loaded chats without asking the server.

#ifndef Q_MOC_RUN  // moc cannot parse the C++20 headers clock.h pulls in
#include "core/clock.h"
#endif
#include "features/workspace/data/agentes_repository.h"
#include "features/workspace/presentation/widgets/agentes_del_grupo/reglas_de_agentes.h"

#include <QAbstractListModel>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QWidget>
#ifndef Q_MOC_RUN
#include <qcoro/qcorotask.h>
#endif

#include <memory>
#include <optional>
#include <set>
#include <vector>

class QAbstractButton;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QStackedWidget;

namespace tolvan {

// The chats the page shows: every loaded chat, the visible ones for the current search and
// filter, and the choice in the order it was made.
class ModeloDeChatsElegibles : public QAbstractListModel {
    Q_OBJECT
public:
    enum Rol { rolElegido = Qt::UserRole + 1 };

    explicit ModeloDeChatsElegibles(QObject* parent = nullptr);

    // Takes the server's list: the chosen set is the chats marked `elegido`, in list order.
    void cargar(std::vector<ChatElegible> chats);
    // Shows the chats that match; `ahora` dates the "recent" filter.
    void filtrar(const QString& busqueda, std::optional<FiltroDeChats> filtro, int64_t ahora);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    const ChatElegible& chatEn(int fila) const;
    const std::vector<ChatElegible>& todos() const { return todos_; }
    std::vector<QString> idsVisibles() const;
    size_t visibles() const { return visibles_.size(); }
    bool elegido(const QString& id) const { return elegidos_.contains(id); }
    // The chosen ids in the order they were chosen.
    const std::vector<QString>& eleccion() const { return orden_; }
    bool hayCambios() const;

    // Adds the chat to the choice or takes it out; a chat that does not accept agents stays.
    void alternar(int fila);
    // The visible chats that accept agents, and how many of them are chosen.
    std::pair<size_t, size_t> permitidosVisibles() const;
    // Chooses every visible chat that accepts agents, or, when all are chosen, none of them.
    void elegirVisibles();

Q_SIGNALS:
    void eleccionCambiada();

private:
    void poner(const QString& id, bool elegir);

    std::vector<ChatElegible> todos_;
    std::vector<QString> planos_;  // plano() of each name, once per load
    std::vector<int> visibles_;
    std::vector<QString> orden_;
    QSet<QString> elegidos_;
    std::set<QString> cargados_;
};

class ElegirChatsPage : public QWidget {
    Q_OBJECT
public:
    ElegirChatsPage(AccesoDelegado acceso, std::shared_ptr<AgentesRepository> repositorio, Clock& reloj,
                    QWidget* parent = nullptr);
    ~ElegirChatsPage() override;

    // Opens the page over the window of `contexto`; the number of chats saved, or nothing
    // when the user left without saving.
    static QCoro::Task<std::optional<int64_t>> abrir(QWidget* contexto, AccesoDelegado acceso,
                                                     std::shared_ptr<AgentesRepository> repositorio, Clock& reloj);

    ModeloDeChatsElegibles* modelo() const { return modelo_; }
    QLineEdit* busqueda() const { return busqueda_; }
    QListView* lista() const { return lista_; }
    std::optional<FiltroDeChats> filtro() const { return filtro_; }
    void setFiltro(std::optional<FiltroDeChats> filtro);
    bool cargada() const { return cargada_; }
    bool guardando() const { return guardando_; }
    // The page's texts as shown: the count line, the footer's count and the bulk button.
    QString lineaDeCuenta() const;
    ContadorDeElegidos contador() const;
    std::optional<BotonMasivo> masivo() const;

    QCoro::Task<void> _cargar();
    QCoro::Task<void> _guardar();

Q_SIGNALS:
    void guardado(int64_t cuantos);
    void volver();

private:
    QWidget* construirBarra();
    QWidget* construirCuerpo();
    QWidget* construirPie();
    void refiltrar();
    void refrescar();

    AccesoDelegado acceso_;
    std::shared_ptr<AgentesRepository> repositorio_;
    Clock& reloj_;
    ModeloDeChatsElegibles* modelo_;
    std::optional<FiltroDeChats> filtro_;
    bool cargada_ = false;
    bool guardando_ = false;
    QStackedWidget* estados_ = nullptr;
    QLabel* error_ = nullptr;
    QLineEdit* busqueda_ = nullptr;
    std::vector<QAbstractButton*> chips_;
    QLabel* cuenta_ = nullptr;
    QPushButton* masivo_ = nullptr;
    QStackedWidget* listaOVacio_ = nullptr;
    QListView* lista_ = nullptr;
    QWidget* pie_ = nullptr;
    QLabel* contador_ = nullptr;
    QPushButton* guardar_ = nullptr;
};

}  // namespace tolvan
