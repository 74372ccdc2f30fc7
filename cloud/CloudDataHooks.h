#pragma once
// Joins the table module (the older client with its tables and file queue,
// the synchronised records and tables) to the cloud drive service and the
// cloud settings: the service's table list becomes an XTableArray, its
// record types VarData3 prototypes, its drive client answers the tables'
// requests, and the exit work and the account test reach the older client.
#include <memory>

class VarData3;
class ICloudRecordType;

/// Installs every hook; call once at start-up before the service connects
/// (InstallCloudFrameServices does it first thing).
void InstallCloudDataHooks();
/// A record type for CCloudService::AddRecordType from its prototype.
std::unique_ptr<ICloudRecordType> MakeCloudRecordType(std::unique_ptr<VarData3> prototype);
