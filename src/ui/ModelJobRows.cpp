#include "ModelJobRows.h"

#include <QMetaObject>

#include "JobListModel.h"
#include "UiText.h"

namespace tarnex {

template <typename Call>
void ModelJobRows::OnUiThread(Call call) {
    QMetaObject::invokeMethod(m_model, call, Qt::BlockingQueuedConnection);
}

int ModelJobRows::RowCount() {
    int count = 0;
    OnUiThread([&] { count = m_model->rowCount(); });
    return count;
}

JobCells ModelJobRows::BeginRow(int index) {
    QString name;
    QString folder;
    OnUiThread([&] { m_model->BeginPassRow(index, name, folder); });
    return {ToNativePath(name), ToNativePath(folder)};
}

int ModelJobRows::FinishRow(int statusText) {
    int next = 0;
    OnUiThread([&] { next = m_model->FinishPassRow(statusText); });
    return next;
}

}  // namespace tarnex
