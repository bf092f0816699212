#pragma once
// Turns SIGTERM and SIGINT (a logout or shutdown, `kill`, Ctrl+C in a terminal) into a call on
// the event loop, so the program can close the way the window's close request closes it,
// with its closing event written, instead of vanishing mid-run.
#include <QObject>
#include <csignal>
#include <functional>
#include <iostream>

class QSocketNotifier;

namespace ks {

class TerminationSignals : public QObject {
 public:
  // Calls on_signal on the event loop once per signal received. One instance at a time.
  // Says on `console` when the signals cannot be watched.
  explicit TerminationSignals(std::function<void()> on_signal, std::ostream& console = std::cout,
                              QObject* parent = nullptr);
  // Puts the handlers that were there before back in place.
  ~TerminationSignals() override;

  TerminationSignals(const TerminationSignals&) = delete;
  TerminationSignals& operator=(const TerminationSignals&) = delete;

 private:
  void deliver();

  std::function<void()> on_signal_;
  QSocketNotifier* notifier_ = nullptr;
  struct sigaction previous_term_ {};
  struct sigaction previous_int_ {};
  bool installed_ = false;
};

}  // namespace ks
