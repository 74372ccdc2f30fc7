#pragma once
// The program's record classes made known to the record store, so that the
// check of a data file and its repair can read every record through its
// class (store/VarData.h, RegisterRecordKind).

/// Registers every record class of a data file. The start-up calls it once.
void RegisterRecordKinds();
