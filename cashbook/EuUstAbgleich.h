#pragma once
// The EU VAT reconciliation of the internal mode from an order file in the
// older form; the web form is the evaluations' (evaluations/EuUstAbgleichWeb.h).

/// Asks for a ";" order file (columns "ID", "USt", "Land", "Zahlung",
/// "USt-ID", "Preis"), asks before changing, and sets other account, VAT
/// rate and EU country of each booking whose receipt number is an order's
/// number and whose amount is the order's price; bookings of a closed
/// period stay unchanged and are counted. Orders left over go to
/// "nicht_gefunden.txt" beside the file; the closing message says where,
/// or that it could not be written. The number of changed bookings.
int EuUstAbgleichCsv();
