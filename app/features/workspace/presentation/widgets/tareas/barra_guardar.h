#pragma once

// The save bar of the task panel in edit mode (key "tarea-barra-guardar"): an icon, the
// status ("Guardando…", "Cambios sin guardar", "Modo edición"), "Descartar" while there are
// changes, "Listo" while there are none, and "Guardar", enabled only with changes and no save
// running (a progress ring takes its icon's place while saving).

#include <QWidget>

class QLabel;
class QPushButton;

namespace tolvan {

class BarraGuardar : public QWidget {
    Q_OBJECT
public:
    explicit BarraGuardar(QWidget* parent = nullptr);

    void ponerEstado(bool hayCambios, bool guardando);
    bool hayCambios() const { return hayCambios_; }
    bool guardando() const { return guardando_; }
    static QString textoDeEstado(bool hayCambios, bool guardando);

    QLabel* estado() const { return estado_; }
    QPushButton* descartar() const { return descartar_; }
    QPushButton* listo() const { return listo_; }
    QPushButton* guardar() const { return guardar_; }

Q_SIGNALS:
    void alGuardar();
    void alDescartar();
    void alListo();

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void pintarIconos();

    bool hayCambios_ = false;
    bool guardando_ = false;
    QLabel* icono_ = nullptr;
    QLabel* estado_ = nullptr;
    QPushButton* descartar_ = nullptr;
    QPushButton* listo_ = nullptr;
    QPushButton* guardar_ = nullptr;
    QWidget* anillo_ = nullptr;
};

}  // namespace tolvan
