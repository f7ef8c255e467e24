# The print system's state as the job asserts it, read with the print cmdlets themselves (on the
# runner Windows' own; here the stub module's, acting on printsim): one printer with its port, its
# driver and the two Win32_Printer attributes that Get-Printer does not show, and a snapshot of
# every printer, port and driver for "nothing changed". Dot-sourced after rows.ps1.

# A property that only some of the objects have (Windows lists local ports, which have no host,
# beside TCP/IP ones), read without tripping strict mode; '' when absent.
function Get-Field($Object, [string] $Property) {
    $found = $Object.PSObject.Properties[$Property]
    if ($found) { $found.Value } else { '' }
}

function Get-PrinterState([Parameter(Mandatory)] [string] $Name) {
    # Names are patterns to these cmdlets; the escaped name finds exactly this printer.
    $escaped = [System.Management.Automation.WildcardPattern]::Escape($Name)
    $printer = @(Get-Printer -Name $escaped -ErrorAction SilentlyContinue)
    if ($printer.Count -ne 1) { return [pscustomobject]@{ Exists = $false } }
    $port = @(Get-PrinterPort -Name ([System.Management.Automation.WildcardPattern]::Escape($printer[0].PortName)) -ErrorAction SilentlyContinue)
    $driver = @(Get-PrinterDriver -Name ([System.Management.Automation.WildcardPattern]::Escape($printer[0].DriverName)) -ErrorAction SilentlyContinue)
    $cim = @(Get-CimInstance -ClassName Win32_Printer | Where-Object { $_.Name -eq $Name })
    $one = if ($port.Count -eq 1) { $port[0] } else { [pscustomobject]@{} }
    $protocol = switch ("$(Get-Field $one 'Protocol')") { '2' { 'LPR' } '1' { 'RAW' } default { $_ } }
    [pscustomobject]@{
        Exists = $true
        Driver = $printer[0].DriverName
        # One entry per environment the driver is installed for.
        DriverRegistered = ($driver.Count -ge 1)
        Port = $printer[0].PortName
        PortHost = Get-Field $one 'PrinterHostAddress'
        Protocol = $protocol
        PortNumber = "$(Get-Field $one 'PortNumber')"
        LprQueue = if ($protocol -eq 'LPR') { Get-Field $one 'LprQueueName' } else { '' }
        RawOnly = ($cim.Count -eq 1 -and [bool]$cim[0].RawOnly)
        Default = ($cim.Count -eq 1 -and [bool]$cim[0].Default)
    }
}

# The printer marked default, or '' for none.
function Get-DefaultPrinterName {
    $default = @(Get-CimInstance -ClassName Win32_Printer | Where-Object { $_.Default })
    if ($default.Count -eq 1) { $default[0].Name } else { ($default | ForEach-Object { $_.Name }) -join ', ' }
}

# Every printer, port and driver with the fields the installer changes, as one text.
function Get-PrintSystemSnapshot {
    $lines = @()
    $lines += @(Get-Printer | Sort-Object Name | ForEach-Object { "printer $($_.Name) | $($_.DriverName) | $($_.PortName)" })
    $lines += @(Get-PrinterPort | Sort-Object Name | ForEach-Object { "port $($_.Name) | $(Get-Field $_ 'PrinterHostAddress')" })
    $lines += @(Get-PrinterDriver | Sort-Object Name | ForEach-Object { "driver $($_.Name) | $(Get-Field $_ 'PrinterEnvironment')" })
    $lines += "default $(Get-DefaultPrinterName)"
    $lines -join "`n"
}

# Asserts a printer's state field by field, one row each, so that a failing row names the field.
function Test-PrinterState {
    param(
        [Parameter(Mandatory)] [string] $Logs,
        [Parameter(Mandatory)] [string] $Step,
        [Parameter(Mandatory)] [string] $Name,
        [Parameter(Mandatory)] [hashtable] $Expected
    )
    $state = Get-PrinterState $Name
    Test-Row -Logs $Logs -Step $Step -Name "'$Name' exists" -Expected $Expected.Exists -Actual $state.Exists
    if (-not ($Expected.Exists -and $state.Exists)) { return }
    foreach ($field in @($Expected.Keys | Where-Object { $_ -ne 'Exists' } | Sort-Object)) {
        Test-Row -Logs $Logs -Step $Step -Name "'$Name' $field" -Expected $Expected[$field] -Actual $state.$field
    }
}
