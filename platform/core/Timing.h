#pragma once

#include <QDate>

#include <functional>

namespace tarvik {

// The clock and the pauses, injectable so that tests neither wait nor depend on the date.
namespace timing {

QDate currentDate();
void setDateSource(std::function<QDate()> source); // empty function: the real local date

// Blocks the calling (GUI) thread for `ms` milliseconds.
void sleep(int ms);
void setSleeper(std::function<void(int)> sleeper); // empty function: a real sleep

} // namespace timing
} // namespace tarvik
