#pragma once
// The "Submit Test Data" screen: the profile's testing summary, what a submission
// holds, optional context questions, the gift-card request and the access code, and
// one button that writes the local package and sends it. The package is written and
// sent on a worker thread while the screen's inputs wait disabled and a bar shows the
// upload; statuses and the outcome come back to the window's thread. Cancel, leaving the
// screen (Back, Save Feedback) or closing the window stops a running upload; the package
// stays on disk for a later `keystave-data submit`.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QWidget>
#include <atomic>
#include <memory>
#include <stop_token>
#include <vector>

#include "records/submission_client.hpp"
#include "records/submission_flow.hpp"
#include "support/json.hpp"
#include "support/worker.hpp"

namespace ks {

class TypingApp;

class SubmitTestDataScreen : public QWidget {
  Q_OBJECT

 public:
  SubmitTestDataScreen(TypingApp& app, SubmissionService service, QWidget* parent);
  ~SubmitTestDataScreen() override;

  struct Question {
    std::string key;
    QComboBox* choice = nullptr;     // drop-down questions
    QPlainTextEdit* text = nullptr;  // free-text questions
  };

  QCheckBox* acknowledge_box = nullptr;
  std::vector<Question> questions;
  QCheckBox* gift_card_box = nullptr;
  QLineEdit* name_entry = nullptr;
  QLineEdit* email_entry = nullptr;
  QLineEdit* access_code_entry = nullptr;
  QLabel* status_label = nullptr;
  QProgressBar* upload_progress = nullptr;
  QPushButton* submit_button = nullptr;
  QPushButton* cancel_button = nullptr;  // shown while a submission runs

  // The buttons' handlers.
  void submit_test_data();
  void cancel_submission();
  bool busy() const { return busy_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct Job;
  void build(QWidget* page);
  Json collect_questionnaire() const;
  void set_status(const std::string& text);
  void set_busy(bool busy);
  void run_job(const Job& job, const std::stop_token& stop);
  void finish(const SubmissionFlowResult& result, const std::string& user,
              const std::string& file_name);

  TypingApp& app_;
  SubmissionService service_;
  Json summary_;
  double minutes_ = 0.0;
  bool eligible_ = false;
  bool busy_ = false;
  bool cancelled_ = false;
  QList<QWidget*> inputs_;
  // Last: stopped and joined before the widgets go. Everything the worker says goes to
  // this screen's thread as posted events; it catches its own failures.
  std::unique_ptr<Worker<Job>> worker_;
};

}  // namespace ks
