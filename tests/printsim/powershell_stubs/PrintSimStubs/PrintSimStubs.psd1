# Stand-ins for the print-management and service cmdlets the installer's scripts call, for tests
# in which a real PowerShell runs those scripts against the simulated print system. Found through
# PSModulePath; every change goes through the printsim program.
@{
    RootModule        = 'PrintSimStubs.psm1'
    ModuleVersion     = '1.0.0'
    GUID              = '5b0f5f5e-3c55-4f43-9d8e-2f1c2a7d9b41'
    CompatiblePSEditions = @('Desktop', 'Core')
    PowerShellVersion = '5.1'
    FunctionsToExport = @(
        'Get-Printer', 'Get-PrinterPort', 'Get-PrinterDriver',
        'Add-PrinterPort', 'Add-PrinterDriver', 'Add-Printer',
        'Get-Service', 'Restart-Service', 'Start-Service',
        'Get-CimInstance', 'Invoke-CimMethod', 'Get-ItemProperty',
        'Remove-Printer', 'Remove-PrinterPort', 'Remove-PrinterDriver', 'Set-Printer',
        'Get-PrintJob', 'Remove-PrintJob', 'Set-CimInstance'
    )
    CmdletsToExport   = @()
    VariablesToExport = @()
    AliasesToExport   = @()
}
