#pragma once
// The large bookkeeping the benchmarks run on: one year (2024) of a small
// business written through the store as the program writes it.
//
//   accounts  cash 1000, banks 1200 and 1220, savings 1210; income at 19, 7
//             and 0 %, tax-free EU deliveries, EU sales taxed in the buyer's
//             country, private deposits and withdrawals; expenses at 19, 7
//             and 0 %, an intra-community acquisition account, rent (merged
//             into collective bookings on the DATEV export)
//   bookings  about 40 % in the cash book, 55 % in the bank books, transfers
//             between the finance accounts, a few between two ledger
//             accounts; receipt numbers counting up per finance account,
//             refunds, texts with umlauts and VAT ids, every 2 000th booking
//             with a small PDF document
//
// The same count gives the same file on every run.
#include "platform/CString.h"

namespace BenchData {

/// Bookings the issues' figures are measured on.
inline constexpr int kBookings = 100000;
/// The year of the bookings.
inline constexpr int kJahr = 2024;

/// Writes a new data file \p path (an existing one is replaced) with
/// \p count bookings and makes it the open data file (ActivateDataFile);
/// its documents go into the folder beside it. False when a write failed.
bool WriteBookkeeping(const CString& path, int count = kBookings);

}  // namespace BenchData
